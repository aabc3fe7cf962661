#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// Content files are read as whole JSON documents. Both calls refuse, with one message that starts
// with `label` (the file as the author knows it), text that is not JSON, says where (line and
// column) the fault is, and never throw.
//
// Nesting is capped before the parser runs: the parser itself copes with deep input, but every
// reader after it walks the document recursively, and bytes from outside must not decide how deep.
inline constexpr int kMaxJsonNesting = 256;

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out,
                   std::string& error);
bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error);
// The bytes of a file, refused with the same messages as ReadJsonFile when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::string& error);

}  // namespace eng
