// velmo_help_compiler SOURCE OUTPUT
// Exit codes: 0 written, 1 errors in the source (listed on standard error),
// 2 a file could not be read or written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "toolkit/help/help_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: velmo_help_compiler SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string output_path = argv[2];

  std::ifstream input(source_path, std::ios::binary);
  if (!input) {
    std::cerr << source_path << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::string source((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (input.bad()) {
    std::cerr << source_path << ": read error\n";
    return 2;
  }

  tk::HelpCompilation compiled = tk::CompileHelpSource(source, source_path);
  for (const std::string& message : compiled.errors) std::cerr << message << "\n";
  if (!compiled.ok()) return 1;

  // Written under a temporary name and renamed, so that a failed run never
  // leaves a half-written help file that the build takes as up to date.
  const std::string temporary = output_path + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output.write(compiled.image.data(), static_cast<std::streamsize>(compiled.image.size()));
    output.close();
    if (!output) {
      std::cerr << temporary << ": write error\n";
      std::remove(temporary.c_str());
      return 2;
    }
  }
  if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
    std::cerr << output_path << ": " << std::strerror(errno) << "\n";
    std::remove(temporary.c_str());
    return 2;
  }
  return 0;
}
