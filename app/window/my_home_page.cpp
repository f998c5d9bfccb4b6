/*
 * Builds the window's screen and turns each click of its button into one press. The page holds the
 * title and the presses; the state widget inside it keeps a reference to the page, reads the title
 * while building and passes clicks on to the presses. The button lies outside the layout, so its
 * place is worked out again at each resize.
 */
#include "app/window/my_home_page.h"

#include <utility>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/window/icons.h"

namespace {

// The style sheet's border-radius of 28px is half of this, which makes the button round; change
// the two together.
constexpr int buttonSize = 56;
constexpr int buttonMargin = 16;

}  // namespace

MyHomePage::MyHomePage(QString title, PressSetup setup, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_presses(std::move(setup)) {
  setWindowTitle(m_title);
  setWindowIcon(programIcon());
  resize(560, 380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Runs last because the state reads m_title through the page while it is built. The layout makes
  // the state a child of the page, which then deletes it.
  layout->addWidget(new MyHomePageState(*this));
}

MyHomePageState::MyHomePageState(MyHomePage& page) : m_page(page) {
  setObjectName(QStringLiteral("homePageState"));
  setAttribute(Qt::WA_StyledBackground);  // lets the style sheet paint the background
  build();
}

void MyHomePageState::build() {
  // Each # selector matches an object name set in this file; a name changed on one side only loses
  // its style without an error.
  setStyleSheet(QStringLiteral(
      "#homePageState { background: #f4f6f8; }"
      "#topBar { background: #1f4e5f; color: white; font-size: 17px; font-weight: 600;"
      "          padding: 0 20px; min-height: 56px; }"
      "#runButton { background: #e8833a; border: none; border-radius: 28px; }"
      "#runButton:hover { background: #f0924d; }"
      "#runButton:pressed { background: #cf6f2a; }"
      // A ring a keyboard user sees on the focused button: the style sheet draws no focus
      // frame of its own.
      "#runButton:focus { border: 3px solid #1f4e5f; }"));

  auto* topBar = new QLabel(m_page.title());
  topBar->setObjectName(QStringLiteral("topBar"));
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("body"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topBar);
  layout->addWidget(body, 1);

  // The button floats over the body, outside the layout; resizeEvent keeps it in its corner.
  m_runButton = new QToolButton(this);
  m_runButton->setObjectName(QStringLiteral("runButton"));
  m_runButton->setToolTip(QStringLiteral("Run"));
  m_runButton->setAccessibleName(QStringLiteral("Run"));  // what a screen reader announces
  m_runButton->setIcon(plusIcon());
  m_runButton->setIconSize(QSize(24, 24));
  m_runButton->setFixedSize(buttonSize, buttonSize);
  m_runButton->setCursor(Qt::PointingHandCursor);
  auto* shadow = new QGraphicsDropShadowEffect(m_runButton);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0, 0, 0, 90));
  m_runButton->setGraphicsEffect(shadow);
  connect(m_runButton, &QAbstractButton::clicked, this, &MyHomePageState::ON_Click);
}

void MyHomePageState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At 560 x 380 the button's top left corner is at 560 - 56 - 16 = 488 and 380 - 56 - 16 = 308.
  m_runButton->move(width() - buttonSize - buttonMargin, height() - buttonSize - buttonMargin);
  m_runButton->raise();
}

void MyHomePageState::ON_Click() { m_page.presses().press(); }
