#include "app/failure.h"

#include <new>
#include <system_error>

#include <QDir>
#include <QString>

Reason::Reason(const QString& text) : std::runtime_error(text.toStdString()) {}

std::string failureLine(Step step, const QString& path, const std::exception_ptr& error) {
  std::string reason;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::system_error& e) {
    reason = e.what();
  } catch (const Reason& e) {
    reason = e.what();
  } catch (const std::exception& e) {
    return "korvex: " + std::string(e.what()) + '\n';
  } catch (...) {
    reason = "unknown error";
  }
  const auto onFile = [&](const char* what) {
    return std::string(what) + " file \"" + QDir::toNativeSeparators(path).toStdString() + '"';
  };
  std::string line = "korvex: ";
  switch (step) {
    case Step::open:
      line += onFile("cannot open");
      break;
    case Step::read:
      line += onFile("cannot read");
      break;
    case Step::convert:
      line += onFile("cannot convert");
      break;
    case Step::write:
      line += onFile("cannot write");
      break;
    case Step::print:
      line += "cannot print the report";
      break;
  }
  return line + ": " + reason + '\n';
}
