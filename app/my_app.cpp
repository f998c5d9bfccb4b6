/*
 * Joins the fixed title and default run setup into a page the caller owns.
 */
#include "app/my_app.h"

#include "app/my_home_page.h"
#include "app/run.h"

QString MyApp::title() { return QStringLiteral("KORVEX - patch QEL export covidscherm"); }

std::unique_ptr<MyHomePage> MyApp::build() const {
  return std::make_unique<MyHomePage>(title(), defaultRunSetup());
}
