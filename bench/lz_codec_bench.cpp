// Speed of the entry compressor on German diary prose, side by side with LZ4
// and zlib level 1 in the same run, on chunks of the largest entry size and
// of a typical short entry. At the end it prints our speed as a ratio to
// LZ4's (medians when repetitions are asked for).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "store/lz_codec.h"

#ifdef VELMO_HAVE_LZ4
#include <lz4.h>
#endif
#ifdef VELMO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes& Prose() {
  static const Bytes prose = [] {
    std::ifstream in(VELMO_FIXTURES_DIR "/prose_de.txt", std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot read %s\n", VELMO_FIXTURES_DIR "/prose_de.txt");
      std::exit(1);
    }
    return bytes;
  }();
  return prose;
}

// The prose cut into whole chunks of `size` bytes.
std::vector<Bytes> Chunks(size_t size) {
  const Bytes& prose = Prose();
  std::vector<Bytes> chunks;
  for (size_t at = 0; at + size <= prose.size(); at += size)
    chunks.emplace_back(prose.begin() + static_cast<long>(at), prose.begin() + static_cast<long>(at + size));
  return chunks;
}

// One coder under test: packs a chunk into `out` (room for 2 * size + 64
// bytes) and returns the packed length; unpacks back into `out`.
struct Coder {
  size_t (*pack)(const Bytes& text, uint8_t* out);
  size_t (*unpack)(const uint8_t* packed, size_t packed_length, uint8_t* out, size_t capacity);
};

size_t VelmoPack(const Bytes& text, uint8_t* out) {
  return velmo::store::Compress(text.data(), static_cast<uint16_t>(text.size()), out);
}
size_t VelmoUnpack(const uint8_t* packed, size_t length, uint8_t* out, size_t capacity) {
  return velmo::store::Decompress(packed, static_cast<uint16_t>(length), out, capacity);
}

#ifdef VELMO_HAVE_LZ4
size_t Lz4Pack(const Bytes& text, uint8_t* out) {
  return static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(text.data()),
                                                  reinterpret_cast<char*>(out), static_cast<int>(text.size()),
                                                  static_cast<int>(2 * text.size() + 64)));
}
size_t Lz4Unpack(const uint8_t* packed, size_t length, uint8_t* out, size_t capacity) {
  int result = LZ4_decompress_safe(reinterpret_cast<const char*>(packed), reinterpret_cast<char*>(out),
                                   static_cast<int>(length), static_cast<int>(capacity));
  return result < 0 ? 0 : static_cast<size_t>(result);
}
#endif

#ifdef VELMO_HAVE_ZLIB
// One deflate and one inflate stream for the whole run, reset between
// chunks, as a program that packs many small texts keeps them: compress2 and
// uncompress would set up (and allocate) the whole state for every chunk.
struct ZlibStreams {
  z_stream deflater{};
  z_stream inflater{};
  ZlibStreams() {
    if (deflateInit(&deflater, 1) != Z_OK || inflateInit(&inflater) != Z_OK) {
      std::fprintf(stderr, "zlib does not start\n");
      std::exit(1);
    }
  }
  ~ZlibStreams() {
    deflateEnd(&deflater);
    inflateEnd(&inflater);
  }
};

ZlibStreams& Streams() {
  static ZlibStreams streams;
  return streams;
}

size_t ZlibPack(const Bytes& text, uint8_t* out) {
  z_stream& stream = Streams().deflater;
  deflateReset(&stream);
  stream.next_in = const_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(2 * text.size() + 64);
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return 0;
  return stream.total_out;
}
size_t ZlibUnpack(const uint8_t* packed, size_t length, uint8_t* out, size_t capacity) {
  z_stream& stream = Streams().inflater;
  inflateReset(&stream);
  stream.next_in = const_cast<Bytef*>(packed);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(capacity);
  inflate(&stream, Z_FINISH);
  return stream.total_out;
}
#endif

void Pack(benchmark::State& state, Coder coder) {
  const std::vector<Bytes> chunks = Chunks(static_cast<size_t>(state.range(0)));
  Bytes out(2 * static_cast<size_t>(state.range(0)) + 64);
  size_t text_bytes = 0;
  size_t packed_bytes = 0;
  for (const Bytes& chunk : chunks) {
    text_bytes += chunk.size();
    packed_bytes += coder.pack(chunk, out.data());
  }
  for (auto _ : state) {
    for (const Bytes& chunk : chunks) {
      benchmark::DoNotOptimize(coder.pack(chunk, out.data()));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes));
  state.counters["ratio"] = static_cast<double>(packed_bytes) / static_cast<double>(text_bytes);
}

void Unpack(benchmark::State& state, Coder coder) {
  const std::vector<Bytes> chunks = Chunks(static_cast<size_t>(state.range(0)));
  std::vector<Bytes> packed;
  Bytes out(2 * static_cast<size_t>(state.range(0)) + 64);
  size_t text_bytes = 0;
  size_t packed_bytes = 0;
  for (const Bytes& chunk : chunks) {
    Bytes container(out.size());
    container.resize(coder.pack(chunk, container.data()));
    if (coder.unpack(container.data(), container.size(), out.data(), 8192) != chunk.size() ||
        !std::equal(chunk.begin(), chunk.end(), out.begin())) {
      state.SkipWithError("the round trip does not give the text back");
      return;
    }
    text_bytes += chunk.size();
    packed_bytes += container.size();
    packed.push_back(std::move(container));
  }
  for (auto _ : state) {
    for (const Bytes& container : packed) {
      benchmark::DoNotOptimize(coder.unpack(container.data(), container.size(), out.data(), 8192));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes));
  state.counters["ratio"] = static_cast<double>(packed_bytes) / static_cast<double>(text_bytes);
}

struct NamedCoder {
  const char* name;
  Coder coder;
};

// Registered so that the coders run side by side for each size and
// direction: on a busy machine, neighbours in time see the same load.
void RegisterAll(const std::vector<NamedCoder>& coders) {
  for (int size : {8191, 2048}) {
    for (const NamedCoder& c : coders)
      benchmark::RegisterBenchmark((std::string(c.name) + "_Compress").c_str(), Pack, c.coder)->Arg(size);
    for (const NamedCoder& c : coders)
      benchmark::RegisterBenchmark((std::string(c.name) + "_Decompress").c_str(), Unpack, c.coder)->Arg(size);
  }
}

// Passes everything on to the console and keeps each benchmark's speed: the
// median when there are aggregates, else the mean of the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      auto speed = run.counters.find("bytes_per_second");
      if (run.error_occurred || speed == run.counters.end()) continue;
      std::string key = run.run_name.function_name + "/" + run.run_name.args;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[key] = speed->second.value;
      } else {
        sums_[key] += speed->second.value;
        counts_[key] += 1;
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void PrintRatios() const {
    std::printf("\nSpeed as a ratio to LZ4 (%s; MB = 10^6 bytes):\n", medians_.empty() ? "means" : "medians");
    for (const char* size : {"8191", "2048"}) {
      for (const char* direction : {"Compress", "Decompress"}) {
        for (const char* other : {"Velmo", "Zlib"}) {
          double ours = Speed(std::string(other) + "_" + direction + "/" + size);
          double lz4 = Speed(std::string("Lz4_") + direction + "/" + size);
          if (ours > 0 && lz4 > 0)
            std::printf("  %-5s %-10s %4s bytes: %7.1f MB/s vs %7.1f MB/s = %.2fx\n", other, direction, size,
                        ours / 1e6, lz4 / 1e6, ours / lz4);
        }
      }
    }
  }

 private:
  double Speed(const std::string& key) const {
    if (auto at = medians_.find(key); at != medians_.end()) return at->second;
    auto sum = sums_.find(key);
    return sum == sums_.end() ? 0 : sum->second / counts_.at(key);
  }

  std::map<std::string, double> medians_;
  std::map<std::string, double> sums_;
  std::map<std::string, int> counts_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<NamedCoder> coders = {{"Velmo", {VelmoPack, VelmoUnpack}}};
#ifdef VELMO_HAVE_LZ4
  coders.push_back({"Lz4", {Lz4Pack, Lz4Unpack}});
#endif
#ifdef VELMO_HAVE_ZLIB
  coders.push_back({"Zlib", {ZlibPack, ZlibUnpack}});
#endif
  RegisterAll(coders);
  // Repetitions run in a shuffled order across all benchmarks, so that a
  // burst of load from elsewhere does not fall on one coder only; a flag on
  // the command line still overrides this.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
