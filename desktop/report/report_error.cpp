/*
 * Sorts failed saves by errno into refusals and other failures, keeping the original message:
 * EACCES becomes Refused, while a full disk (ENOSPC) becomes Other.
 */
#include "desktop/report/report_error.h"

#include <cerrno>

namespace trelmor::report {

bool is_refusal_errno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return true;
    default: return false;
  }
}

ReportError report_error_from(const SaveError& error) {
  return ReportError(
      is_refusal_errno(error.error_number()) ? ReportFailure::Refused : ReportFailure::Other,
      error.what());
}

}  // namespace trelmor::report
