#pragma once

#include <fstream>
#include <string>

// The server that the test fixture started (tests/scripts/postgres_test_server.sh).
namespace trelmor::test_server {

inline std::string read_first_line(const std::string& name) {
  std::ifstream in(std::string(TRELMOR_POSTGRES_DIR) + "/" + name);
  std::string line;
  std::getline(in, line);
  return line;
}

// The database "sales" over the server's Unix socket, trusted.
inline std::string connection() { return read_first_line("connection"); }
// The same over TCP as the role "analyst", which must give its password.
inline std::string tcp_connection() { return read_first_line("tcp_connection"); }
inline std::string analyst_password() { return read_first_line("analyst_password"); }

}  // namespace trelmor::test_server
