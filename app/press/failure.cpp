#include "app/press/failure.h"

#include <new>
#include <system_error>

#include <QDir>
#include <QString>

#include "base/source_sums.h"

namespace {

// An error as the line needs it: its kind, its words, and whether they say where they arose.
struct Decoded {
  Failure failure;
  std::string reason;
  bool standsAlone = false;
};

Decoded decode(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return {Failure::other, "not enough memory"};
  } catch (const std::system_error& e) {
    return {Failure::toRead, e.what()};
  } catch (const Reason& e) {
    return {Failure::toRead, e.what()};
  } catch (const base::SourceChanged& e) {
    return {Failure::toRead, e.what()};
  } catch (const std::runtime_error& e) {  // invalid UTF-8, a missing column
    return {Failure::ofTheExport, e.what(), true};
  } catch (const std::out_of_range& e) {  // a data row too short
    return {Failure::ofTheExport, e.what(), true};
  } catch (const std::exception& e) {  // the core's other words: an empty table
    return {Failure::other, e.what(), true};
  } catch (...) {
    return {Failure::other, "unknown error"};
  }
}

}  // namespace

Failure failureOf(const std::exception_ptr& error) { return decode(error).failure; }

std::string failureLine(Step step, const QString& path, const std::exception_ptr& error) {
  Decoded decoded = decode(error);
  if (decoded.failure == Failure::ofTheExport && step == Step::print) {
    decoded = {Failure::toRead, base::SourceChanged().what()};
  }
  if (decoded.standsAlone) return "korvex: " + decoded.reason + '\n';
  std::string line = "korvex: ";
  if (step == Step::print) {
    line += "cannot print the report";
  } else {
    static constexpr const char* verbs[] = {"open", "read", "convert", "write"};
    line += std::string("cannot ") + verbs[static_cast<int>(step)] + " file \"" +
            QDir::toNativeSeparators(path).toStdString() + '"';
  }
  return line + ": " + decoded.reason + '\n';
}
