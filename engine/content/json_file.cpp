#include "engine/content/json_file.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/content/plain_json_parser.h"

namespace eng {
namespace {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Line and column (both from 1) of the byte at `offset`; columns count bytes.
TextPosition PositionOf(std::string_view text, std::size_t offset) {
  TextPosition position;
  const std::size_t end = offset < text.size() ? offset : text.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

std::string At(const std::string& label, std::string_view text, std::size_t offset) {
  const TextPosition position = PositionOf(text, offset);
  return label + ": bad JSON at line " + std::to_string(position.line) + ", column " +
         std::to_string(position.column) + ": ";
}

// The offset of the first bracket that opens more than kMaxJsonNesting levels, or npos. Brackets
// inside strings do not count; malformed text is left for the parser to describe.
std::size_t FindTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The parser's own reason, without its exception id and its position (we give ours).
std::string ReasonOf(const nlohmann::json::parse_error& fault) {
  std::string_view what = fault.what();
  if (const auto id = what.find("] "); id != std::string_view::npos) what.remove_prefix(id + 2);
  if (const auto column = what.find("column "); column != std::string_view::npos) {
    if (const auto colon = what.find(": ", column); colon != std::string_view::npos) {
      what.remove_prefix(colon + 2);
    }
  }
  return std::string(what);
}

}  // namespace

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out,
                   std::string& error) {
  try {
    // Content files are plain JSON: the quick reader takes them, and leaves anything else (every
    // fault included) to the checks and the general parser below, which say what is wrong.
    if (nlohmann::json plain; PlainJsonParser::Parse(text, plain)) {
      out = std::move(plain);
      return true;
    }
    if (const std::size_t deep = FindTooDeep(text); deep != std::string_view::npos) {
      error = At(label, text, deep) + "nested deeper than " + std::to_string(kMaxJsonNesting) +
              " levels";
      return false;
    }
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& fault) {
    // `byte` counts the characters read, the faulty one included.
    const std::size_t offset = fault.byte > 0 ? fault.byte - 1 : 0;
    error = At(label, text, offset) + ReasonOf(fault);
  } catch (const nlohmann::json::exception& fault) {
    // Number overflow and the like: the parser gives no position for these.
    std::string_view what = fault.what();
    if (const auto id = what.find("] "); id != std::string_view::npos) what.remove_prefix(id + 2);
    error = label + ": bad JSON: " + std::string(what);
  } catch (const std::exception& fault) {
    error = label + ": cannot be read: " + fault.what();
  }
  return false;
}

bool ReadTextFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::string& error) {
  std::error_code status;
  if (!std::filesystem::is_regular_file(file, status)) {
    error = label + ": no such file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    error = label + ": cannot be opened";
    return false;
  }
  std::ostringstream read;
  read << in.rdbuf();
  if (in.bad()) {
    error = label + ": cannot be read";
    return false;
  }
  text = std::move(read).str();
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error) {
  std::string text;
  return ReadTextFile(file, label, text, error) && ParseJsonText(text, label, out, error);
}

}  // namespace eng
