#pragma once
// The home page, the program's only window, and the state that builds its screen.

#include <QString>
#include <QWidget>

#include "app/press/presses.h"

class QLabel;
class QToolButton;
class MyHomePageState;

/// The only window: a fixed title and the setup its runs use.
class MyHomePage : public QWidget {
  Q_OBJECT

 public:
  /// Makes the page and its state; `setup` says where each press reads, writes and prints.
  MyHomePage(QString title, PressSetup setup, QWidget* parent = nullptr);

  const QString& title() const { return m_title; }
  Presses& presses() { return m_presses; }

 private:
  const QString m_title;
  Presses m_presses;
};

/// The screen of a MyHomePage: a top bar with the page's title, an empty body, and the round
/// "Run" button floating in the lower-right corner.
class MyHomePageState : public QWidget {
  Q_OBJECT

 public:
  explicit MyHomePageState(MyHomePage& page);

 public slots:
  /// Answers one press (Presses::press) and returns at once; the screen does not change.
  void ON_Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();

  MyHomePage& m_page;
  QToolButton* m_runButton = nullptr;
};
