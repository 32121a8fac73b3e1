#include "common/io/detail/xlsx_part_stream.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/parallel/bounded_queue.h"

namespace trelmor {

namespace {

void stream_in_turn(ZipPartReader& reader, size_t piece_bytes,
                    const std::function<void(std::string_view)>& consume) {
  std::vector<char> buffer(piece_bytes);
  for (;;) {
    const size_t n = reader.read(buffer.data(), piece_bytes);
    consume(std::string_view(buffer.data(), n));
    if (n == 0) return;
  }
}

// Inflated bytes on their way to the consumer; empty and without failure at the end.
struct InflatedPiece {
  std::vector<char> bytes;
  size_t size = 0;
  std::exception_ptr failure;
};

void stream_beside_inflating(ZipPartReader& reader, size_t piece_bytes,
                             const std::function<void(std::string_view)>& consume) {
  constexpr size_t kPiecesInFlight = 4;
  BoundedQueue<InflatedPiece> inflated(kPiecesInFlight);
  // Buffers go round instead of being allocated per piece: fresh memory costs page faults.
  BoundedQueue<std::vector<char>> spare(kPiecesInFlight + 2);
  for (size_t i = 0; i < kPiecesInFlight + 2; ++i) spare.push(std::vector<char>(piece_bytes));

  std::thread inflater;
  try {
    inflater = std::thread([&] {
      for (;;) {
        std::optional<std::vector<char>> buffer = spare.pop();
        if (!buffer) return;
        InflatedPiece piece{std::move(*buffer), 0, nullptr};
        try {
          piece.size = reader.read(piece.bytes.data(), piece_bytes);
        } catch (...) {
          piece.failure = std::current_exception();
        }
        const bool end = piece.size == 0;
        if (!inflated.push(std::move(piece)) || end) return;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): the same bytes, read in turn.
    return stream_in_turn(reader, piece_bytes, consume);
  }
  struct Join {
    BoundedQueue<InflatedPiece>& inflated;
    BoundedQueue<std::vector<char>>& spare;
    std::thread& inflater;
    ~Join() {
      inflated.close();
      spare.close();
      inflater.join();
    }
  } join{inflated, spare, inflater};

  for (;;) {
    std::optional<InflatedPiece> piece = inflated.pop();
    if (!piece) return;  // not reached: only this side closes the queue
    if (piece->failure) std::rethrow_exception(piece->failure);
    consume(std::string_view(piece->bytes.data(), piece->size));
    if (piece->size == 0) return;
    spare.push(std::move(piece->bytes));
  }
}

}  // namespace

void stream_part(ZipPartReader& reader, const std::function<void(std::string_view)>& consume) {
  const XlsxPipeline& pipeline = reader.pipeline();
  const size_t piece_bytes = std::max<size_t>(pipeline.chunk_bytes, 1);
  // A part of one piece or less has nothing to overlap.
  if (pipeline.threaded && reader.compressed_size() > piece_bytes)
    stream_beside_inflating(reader, piece_bytes, consume);
  else
    stream_in_turn(reader, piece_bytes, consume);
}

}  // namespace trelmor
