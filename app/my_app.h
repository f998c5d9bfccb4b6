#pragma once
// The application object: its title and its home page.

#include <memory>

#include <QString>

class MyHomePage;

/// The application: provides its title and builds its only page.
class MyApp {
 public:
  /// Returns the application title, which the home page shows in its top bar.
  static QString title();

  /// Returns the home page, titled with the application title, whose button runs conversions
  /// of the fixed export.
  std::unique_ptr<MyHomePage> build() const;
};
