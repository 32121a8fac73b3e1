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

}  // namespace trelmor::report
