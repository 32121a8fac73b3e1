/*
 * Turns an uploaded data URL into the server's current table and a status for the page. Contents
 * are decoded first, then the name's ending picks a reader, and the parsed table is swapped in
 * last. Failures before that swap leave the current table as it was; a read error becomes a status
 * with no columns.
 */
#include "webtool/upload/update_columns.h"

#include <exception>
#include <string_view>

#include "common/io/csv_reader.h"
#include "common/io/workbook_reader.h"
#include "webtool/upload/data_url.h"

namespace trelmor::web {

namespace {

enum class UploadReader { Csv, Workbook, Unsupported };

// Case-sensitive, as the browser reports the name.
UploadReader reader_for(std::string_view name) {
  if (name.ends_with(".csv")) return UploadReader::Csv;
  // Both endings are needed, since "a.xlsx" does not end with ".xls".
  if (name.ends_with(".xls") || name.ends_with(".xlsx")) return UploadReader::Workbook;
  return UploadReader::Unsupported;
}

}  // namespace

std::optional<UploadOutcome> update_columns_in_place(std::optional<std::span<char>> contents,
                                                     const std::optional<std::string>& filename,
                                                     CurrentTable& current, std::ostream& log) {
  if (!contents) return std::nullopt;
  // Decoding precedes the name check, so undecodable contents give no update even under an
  // unsupported name.
  const std::optional<std::string_view> bytes = data_url_bytes_in_place(*contents);
  if (!bytes) return std::nullopt;

  // A missing name becomes empty, matches no ending and is reported as unsupported.
  const std::string name = filename.value_or(std::string());
  const UploadReader reader = reader_for(name);
  if (reader == UploadReader::Unsupported)
    return UploadOutcome{{}, "Неподдерживаемый формат файла: " + name};

  try {
    auto table = std::make_shared<const Table>(reader == UploadReader::Csv
                                                   ? read_csv_text(*bytes, name)
                                                   : read_workbook_bytes(*bytes, name));
    // The option list comes from this upload's own table, whatever is current by now.
    UploadOutcome outcome{table->name_texts(), "Загружен: " + name};
    // The move empties `table`, so the column names must be taken before it.
    current.replace(std::move(table));
    return outcome;
  } catch (const std::exception& e) {
    const std::string message = e.what();
    log << ("Ошибка загрузки файла: " + message + "\n") << std::flush;
    // The readers start their messages with the file name, which the status names already.
    const std::string named = name + ": ";
    // For "a.csv", the message "a.csv: bad row" is cut to "bad row"; a message without that prefix
    // is kept whole.
    const std::string_view reason = !name.empty() && message.starts_with(named)
                                        ? std::string_view(message).substr(named.size())
                                        : std::string_view(message);
    return UploadOutcome{{}, "Ошибка загрузки файла: " + name + ". " + std::string(reason)};
  }
}

std::optional<UploadOutcome> update_columns(const std::optional<std::string>& contents,
                                            const std::optional<std::string>& filename,
                                            CurrentTable& current, std::ostream& log) {
  if (!contents) return std::nullopt;
  // Decoding overwrites its input, so the caller's const text is copied first.
  std::string copy = *contents;
  return update_columns_in_place(std::span<char>(copy), filename, current, log);
}

}  // namespace trelmor::web
