#pragma once
// The application object: its title and its home page.

#include <memory>

#include <QString>

class MyHomePage;
struct PressSetup;

/// The application: provides its title and builds its only page.
class MyApp {
 public:
  /// Returns the application title, which the home page shows in its top bar.
  static QString title();

  /// Returns where the program's presses read, write and print: the fixed paths, in the form
  /// the platform uses, and the standard console.
  static PressSetup pressSetup();

  /// Returns the home page, titled with the application title, whose button converts the
  /// fixed export.
  std::unique_ptr<MyHomePage> build() const;
};
