#include "webtool/server/browser_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace trelmor::web {

void open_in_default_browser(const std::string& url) {
  // Children are not waited for: let the system reap them.
  signal(SIGCHLD, SIG_IGN);
  char program[] = "xdg-open";
  std::string address = url;
  char* const argv[] = {program, address.data(), nullptr};
  const pid_t pid = fork();
  if (pid != 0) return;  // the parent goes on at once; a failed fork is ignored too
  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  execvp(program, argv);
  _exit(127);
}

}  // namespace trelmor::web
