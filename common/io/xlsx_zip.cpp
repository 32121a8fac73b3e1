/*
 * Reads single parts out of a workbook's zip archive through libzip, the archive being either a
 * buffer or a file, and keeps the output within limits. Opening a part checks what the archive
 * declares about it; each read then counts the bytes that really come out, for the part and for
 * the whole archive, and a passed limit or damaged data ends in a ReadError. Deflated parts may
 * skip libzip's decoder and go through FastInflater instead. Readers add their counts to the
 * archive they came from, so it has to stay alive and in place while they are used.
 */
#include "common/io/detail/xlsx_zip.h"

#include <zip.h>

#include <algorithm>

#include "common/io/detail/zip_fast_inflate.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

// Copies the message before releasing the error, because libzip keeps the text inside it. The
// caller must not use the error again afterwards.
std::string zip_error_text(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

std::string damaged_archive_message(const std::string& source_name, const std::string& reason) {
  return source_name + ": not a readable XLSX workbook: the zip archive is damaged or truncated (" +
         reason + ")";
}

}  // namespace

void ZipPartReader::FileCloser::operator()(zip_file* f) const { zip_fclose(f); }
// Frees the archive without writing anything back, as suits one opened read-only.
void ZipArchive::ArchiveCloser::operator()(zip* z) const { zip_discard(z); }

ZipArchive::ZipArchive(zip* archive, std::string source_name, const XlsxLimits& limits,
                       const XlsxPipeline& pipeline)
    : zip_(archive), source_name_(std::move(source_name)), limits_(limits), pipeline_(pipeline) {}

// libzip reads straight from `bytes` and, with the 0 passed below, does not free them: the buffer
// has to outlive the archive and its readers.
ZipArchive ZipArchive::open_bytes(std::string_view bytes, std::string source_name,
                                  const XlsxLimits& limits, const XlsxPipeline& pipeline) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) throw ReadError(damaged_archive_message(source_name, zip_error_text(&error)));
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    // A failed open leaves the source with the caller, while a successful one passes it to the
    // archive; so it is freed on this path only.
    zip_source_free(source);
    throw ReadError(damaged_archive_message(source_name, zip_error_text(&error)));
  }
  zip_error_fini(&error);
  return ZipArchive(archive, std::move(source_name), limits, pipeline);
}

ZipArchive ZipArchive::open_file(const std::filesystem::path& path, std::string source_name,
                                 const XlsxLimits& limits, const XlsxPipeline& pipeline) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_text(&error);
    // These codes mean the file could not be reached or read, so the message must not blame its
    // contents.
    if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
      throw ReadError(source_name + ": cannot open the file (" + reason + ")");
    throw ReadError(damaged_archive_message(source_name, reason));
  }
  return ZipArchive(archive, std::move(source_name), limits, pipeline);
}

std::optional<uint64_t> ZipArchive::locate(const std::string& part) const {
  // Part names are case-insensitive in the package format; try the exact spelling first.
  zip_int64_t index = zip_name_locate(zip_.get(), part.c_str(), 0);
  if (index < 0) index = zip_name_locate(zip_.get(), part.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return static_cast<uint64_t>(index);
}

ZipPartReader ZipArchive::open(const std::string& part) {
  const std::string context = source_name_ + ": part " + part;
  const auto index = locate(part);
  if (!index) throw ReadError(source_name_ + ": the workbook has no part " + part);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_.get(), *index, 0, &stat) != 0)
    throw ReadError(context + ": " + zip_strerror(zip_.get()));
  // This is only the size the archive claims, which may be wrong or absent; read() checks the real
  // output against the same limit.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits_.max_part_bytes)
    throw ReadError(context + ": declares " + std::to_string(stat.size) +
                    " bytes uncompressed, more than the limit of " +
                    std::to_string(limits_.max_part_bytes) + " (a zip bomb?)");
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw ReadError(context + ": is encrypted");
  if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
      stat.comp_method != ZIP_CM_DEFLATE)
    throw ReadError(context + ": uses an unsupported compression method (" +
                    std::to_string(stat.comp_method) + ")");
  // The fast path needs the CRC up front: with ZIP_FL_COMPRESSED libzip hands out the raw deflate
  // bytes, and FastInflater has to check the inflated output itself.
  std::optional<uint32_t> inflate_for_crc;
  if (pipeline_.fast_inflate && (stat.valid & ZIP_STAT_COMP_METHOD) &&
      stat.comp_method == ZIP_CM_DEFLATE && (stat.valid & ZIP_STAT_CRC))
    inflate_for_crc = stat.crc;
  zip_file_t* file = zip_fopen_index(zip_.get(), *index, inflate_for_crc ? ZIP_FL_COMPRESSED : 0);
  if (!file) throw ReadError(context + ": cannot be read (" + zip_strerror(zip_.get()) + ")");
  // An unknown compressed size is kept as 0, which the ratio check in read() counts as one byte.
  const uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  return ZipPartReader(*this, part, file, compressed, inflate_for_crc);
}

ZipPartReader::ZipPartReader(ZipArchive& archive, std::string part, zip_file* file,
                             uint64_t compressed_size, std::optional<uint32_t> inflate_for_crc)
    : archive_(&archive), part_(std::move(part)), file_(file), compressed_size_(compressed_size) {
  // Having an inflater is what makes read() treat the file's bytes as raw deflate data, so it must
  // be set exactly when open() asked for ZIP_FL_COMPRESSED.
  if (inflate_for_crc) inflater_ = std::make_shared<FastInflater>(*inflate_for_crc);
}

size_t ZipPartReader::read_stored(char* buffer, size_t capacity) {
  const zip_int64_t n = zip_fread(file_.get(), buffer, capacity);
  if (n < 0)
    throw ReadError(context() + ": the compressed data is damaged (" +
                    zip_file_strerror(file_.get()) + ")");
  return static_cast<size_t>(n);
}

const XlsxPipeline& ZipPartReader::pipeline() const { return archive_->pipeline(); }

// Takes this part's bytes back out of the archive's total. Zeroing the count keeps a second call
// from subtracting them twice, and also restarts the part's own size and ratio checks.
void ZipPartReader::discount_inflated() {
  archive_->total_inflated_ -= inflated_;
  inflated_ = 0;
}

std::string ZipPartReader::context() const { return archive_->source_name() + ": part " + part_; }

size_t ZipPartReader::read(char* buffer, size_t capacity) {
  const XlsxLimits& limits = archive_->limits();
  uint64_t got = 0;
  if (inflater_) {
    const char* fault = nullptr;
    got = inflater_->read(
        buffer, capacity,
        [this](char* raw, size_t raw_capacity) { return read_stored(raw, raw_capacity); }, fault);
    if (fault) throw ReadError(context() + ": the compressed data is damaged (" + fault + ")");
  } else {
    got = read_stored(buffer, capacity);
  }
  // The limits are checked after the bytes are in the buffer, so output can pass a limit by at
  // most one call's `capacity` before the exception.
  inflated_ += got;
  archive_->total_inflated_ += got;
  if (inflated_ > limits.max_part_bytes)
    throw ReadError(context() + ": inflates to more than " + std::to_string(limits.max_part_bytes) +
                    " bytes (a zip bomb?)");
  if (archive_->total_inflated_ > limits.max_total_bytes)
    throw ReadError(context() + ": the workbook inflates to more than " +
                    std::to_string(limits.max_total_bytes) + " bytes in all (a zip bomb?)");
  // The division drops the remainder: with 1000 compressed bytes and a limit of 100, 100999 bytes
  // still pass and 101000 do not. Small parts are exempt, since short repetitive data can compress
  // very well.
  if (inflated_ > limits.ratio_check_from_bytes &&
      inflated_ / std::max<uint64_t>(compressed_size_, 1) > limits.max_compression_ratio)
    throw ReadError(context() + ": inflates more than " +
                    std::to_string(limits.max_compression_ratio) +
                    " times its compressed size (a zip bomb?)");
  return static_cast<size_t>(got);
}

}  // namespace trelmor
