// table-info FILE (or --postgres CONNINFO --query SQL): loads a table the way the desktop
// program does and prints its size, each column's name, storage type and missing count, and
// the load time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/io/postgres_source.h"
#include "common/io/read_error.h"
#include "common/io/table_loader.h"
#include "common/io/xls_reader_mode.h"
#include "common/text/number_text.h"

namespace {

// Display width as the number of UTF-8 code points (bytes that do not continue a sequence);
// good enough for Cyrillic and Latin names in a terminal.
size_t display_width(std::string_view text) {
  // A UTF-8 continuation byte has the top bits 10, so masking with 0xC0 leaves 0x80 and the byte
  // is not counted. "Дата" takes 8 bytes but counts as 4.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// Pads by display width because printf's own field widths count bytes, which would misalign
// Cyrillic names.
std::string pad_right(std::string_view text, size_t width) {
  std::string out(text);
  // The min keeps the unsigned subtraction from wrapping: a text wider than the field gets no
  // spaces and is not cut.
  out.append(width - std::min(width, display_width(text)), ' ');
  return out;
}

void print_summary(const trelmor::Table& table, double seconds) {
  std::printf("rows: %s\n", trelmor::format_thousands_commas(table.row_count()).c_str());
  std::printf("columns: %s\n", trelmor::format_thousands_commas(table.column_count()).c_str());
  // A first pass finds the widest name, so that the type and missing count line up in every row of
  // the second pass.
  size_t name_width = 0;
  for (const auto& name : table.names())
    name_width = std::max(name_width, display_width(name.text));
  for (size_t i = 0; i < table.column_count(); ++i) {
    const trelmor::Column& column = table.column(i);
    std::printf("  %s  %s  %s\n", pad_right(table.name(i).text, name_width).c_str(),
                pad_right(trelmor::column_type_name(column.type()), 8).c_str(),
                trelmor::format_thousands_commas(column.missing_count()).c_str());
  }
  std::printf("load time: %.3f s\n", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the arguments are read here, so a command line meant for that mode is not first
  // parsed as table-info options.
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  const char* usage =
      "usage: table-info [--csv-encoding utf-8|windows-1251] [--csv-separator ,|;|tab]\n"
      "                  [--csv-decimal point|comma] FILE\n"
      "       table-info --postgres CONNINFO --query SQL\n"
      "Loads a CSV, XLSX or XLS table (chosen by the file name ending), or the rows of a\n"
      "query run read-only on a PostgreSQL server, and prints its size, each column's\n"
      "name, storage type and missing count, and the load time. A CSV is read strictly\n"
      "(UTF-8, comma, decimal point) unless the options say otherwise.\n";
  // The query form needs exactly these two options in this order, so argc is 5 with the program
  // name. The length test comes first and keeps argv[1] and argv[3] in range.
  const bool query = argc == 5 && std::string_view(argv[1]) == "--postgres" &&
                     std::string_view(argv[3]) == "--query";
  trelmor::CsvDialect dialect;
  const char* file = nullptr;
  try {
    for (int i = 1; i < argc && !query; ++i) {
      const std::string_view arg = argv[i];
      // An option standing last has no value to read, so it falls through to the usage branch.
      if (arg.starts_with("--") && i + 1 < argc &&
          trelmor::set_csv_dialect_option(arg, argv[i + 1], dialect)) {
        // Skips the option's value, which would otherwise be taken for the file name.
        ++i;
      } else if (file == nullptr && !arg.starts_with("--")) {
        file = argv[i];
      } else {
        // A second file name or an option not accepted above drops the file already found, so
        // "a.csv b.csv" ends in the usage text instead of loading one of them.
        file = nullptr;
        break;
      }
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "table-info: %s\n", e.what());
    // Exit code 2 means a bad command line; a load that fails gives 1.
    return 2;
  }
  if (file == nullptr && !query) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    // The table is built inside the timed span and printed after it, so the load time leaves out
    // the printing.
    const trelmor::Table table = query ? trelmor::read_postgres_query({argv[2], argv[4]}).table
                                       : trelmor::load_table_file(file, dialect);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    print_summary(table, took.count());
    return 0;
  } catch (const trelmor::ReadError& e) {
    // Caught ahead of the general handler so that the message is printed as it stands, without the
    // program name.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "table-info: %s\n", e.what());
    return 1;
  }
}
