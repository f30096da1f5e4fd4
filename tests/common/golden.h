// Golden-hash fixtures: a text file of "name hash" lines, read into a map and rewritten whole
// when a test is asked to renew its fixtures.
#pragma once

#include <fstream>
#include <map>
#include <string>

namespace Golden {

inline std::map<std::string, std::string> Read(const std::string& File) {
  std::map<std::string, std::string> m;
  std::ifstream f(File);
  std::string name, hash;
  while (f >> name >> hash) m[name] = hash;
  return m;
}

inline void Write(const std::string& File, const std::map<std::string, std::string>& Hashes) {
  std::ofstream f(File);
  for (const auto& [n, v] : Hashes) f << n << " " << v << "\n";
}

}  // namespace Golden
