/*
 * Rethrows a stored exception to pick its wording by type, then builds the user's line from the
 * step, the path and that reason.
 */
#include "app/failure.h"

#include <new>
#include <system_error>

#include <QDir>
#include <QString>

Reason::Reason(const QString& text) : std::runtime_error(text.toStdString()) {}

std::string failureLine(Step step, const QString& path, const std::exception_ptr& error) {
  std::string reason;
  try {
    // Both std::system_error and Reason derive from std::exception, so their handlers must come
    // before its own.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::system_error& e) {
    reason = e.what();
  } catch (const Reason& e) {
    reason = e.what();
  } catch (const std::exception& e) {  // the core's own, which says where it arose
    return "korvex: " + std::string(e.what()) + '\n';
  } catch (...) {
    reason = "unknown error";
  }
  std::string line = "korvex: ";
  if (step == Step::print) {
    line += "cannot print the report";
  } else {
    // Indexed by Step's value, so the order must follow the enum: Step::write is 3, giving
    // "write".
    static constexpr const char* verbs[] = {"open", "read", "convert", "write"};
    line += std::string("cannot ") + verbs[static_cast<int>(step)] + " file \"" +
            QDir::toNativeSeparators(path).toStdString() + '"';
  }
  return line + ": " + reason + '\n';
}
