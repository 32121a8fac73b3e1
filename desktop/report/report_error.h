#pragma once

#include <stdexcept>
#include <string>

#include "common/io/replacing_save.h"

namespace trelmor::report {

// Why a workbook could not be written. The desktop shows a refusal as an access problem
// ("the file may be open in another program") and anything else with the failure's message.
enum class ReportFailure {
  Refused,  // the system refused the write: no permission, a read-only folder, a locked file
  Other,
};

class ReportError : public std::runtime_error {
 public:
  ReportError(ReportFailure kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ReportFailure kind() const { return kind_; }

 private:
  ReportFailure kind_;
};

// Whether an errno value means the system refused access rather than failed otherwise.
bool is_refusal_errno(int error);

// A failed save of a workbook as a report failure: a refusal when the system denied access.
ReportError report_error_from(const SaveError& error);

}  // namespace trelmor::report
