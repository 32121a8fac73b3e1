#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/io/detail/xlsx_limits.h"

struct zip;
struct zip_file;

namespace trelmor {

class ZipArchive;
class FastInflater;

// The inflated bytes of one archive member, read in chunks under the archive's limits.
class ZipPartReader {
 public:
  // Up to `capacity` more bytes into `buffer`; 0 at the end of the part. Throws ReadError
  // when the data is damaged or passes a limit.
  size_t read(char* buffer, size_t capacity);
  // "<file>: part <name>", the start of messages about this part.
  std::string context() const;
  uint64_t compressed_size() const { return compressed_size_; }
  // Takes what this reader inflated off the workbook's total, for a part that is then read
  // again from the start.
  void discount_inflated();
  const XlsxPipeline& pipeline() const;

 private:
  friend class ZipArchive;
  struct FileCloser {
    void operator()(zip_file* f) const;
  };
  ZipPartReader(ZipArchive& archive, std::string part, zip_file* file, uint64_t compressed_size,
                std::optional<uint32_t> inflate_for_crc);
  // The bytes as the archive holds them (raw deflate data when inflated here).
  size_t read_stored(char* buffer, size_t capacity);

  ZipArchive* archive_;
  std::string part_;
  std::unique_ptr<zip_file, FileCloser> file_;
  uint64_t compressed_size_;
  uint64_t inflated_ = 0;
  // Set for a deflated member read raw and inflated here rather than by libzip.
  std::shared_ptr<FastInflater> inflater_;
};

// A zip archive opened for reading its members by name (OPC part names, no leading slash).
// Members must be stored or deflated and not encrypted.
class ZipArchive {
 public:
  // The bytes must outlive the archive. Throws ReadError when they are not a readable zip.
  static ZipArchive open_bytes(std::string_view bytes, std::string source_name,
                               const XlsxLimits& limits,
                               const XlsxPipeline& pipeline = XlsxPipeline{});
  static ZipArchive open_file(const std::filesystem::path& path, std::string source_name,
                              const XlsxLimits& limits,
                              const XlsxPipeline& pipeline = XlsxPipeline{});

  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool contains(const std::string& part) const { return locate(part).has_value(); }
  // Throws ReadError when the part is absent or refused by the limits.
  ZipPartReader open(const std::string& part);

  const std::string& source_name() const { return source_name_; }
  const XlsxLimits& limits() const { return limits_; }
  const XlsxPipeline& pipeline() const { return pipeline_; }

 private:
  friend class ZipPartReader;
  struct ArchiveCloser {
    void operator()(zip* z) const;
  };
  ZipArchive(zip* archive, std::string source_name, const XlsxLimits& limits,
             const XlsxPipeline& pipeline);
  std::optional<uint64_t> locate(const std::string& part) const;

  std::unique_ptr<zip, ArchiveCloser> zip_;
  std::string source_name_;
  XlsxLimits limits_;
  XlsxPipeline pipeline_;
  uint64_t total_inflated_ = 0;
};

}  // namespace trelmor
