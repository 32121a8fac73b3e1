// Writes the page's contract script (page_contract.h) into the file given, for the build.
#include <cstdio>
#include <fstream>

#include "webtool/server/page_contract.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pallomir-page-contract OUT_FILE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << trelmor::web::page_contract_script();
  out.close();
  if (!out) {
    std::fprintf(stderr, "pallomir-page-contract: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
