#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/field_codec.h"
#include "engine/scene/component.h"

namespace eng {

// The component types that content files may name, each with its authored fields. Every module
// registers its own types; the content loader only looks them up.
class ComponentRegistry {
 public:
  // Writes one authored field into a component; false with a reason when the value is unfit.
  using FieldSetter = std::function<bool(Component&, const nlohmann::json&, std::string& error)>;

  struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, FieldSetter, std::less<>> fields;
  };

  template <typename T>
  class TypeBuilder {
   public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    // A field read straight into a member; its C++ type decides what JSON it accepts.
    template <typename Member>
    TypeBuilder& Field(std::string name, Member T::*member) {
      info_->fields[std::move(name)] = [member](Component& component, const nlohmann::json& value,
                                                std::string& error) {
        return FieldCodec<Member>::Read(value, static_cast<T&>(component).*member, error);
      };
      return *this;
    }
    // A field stored as one of a fixed set of names.
    template <typename Member>
    TypeBuilder& EnumField(std::string name, Member T::*member,
                           std::vector<std::pair<std::string, Member>> choices) {
      info_->fields[std::move(name)] = [member, choices = std::move(choices)](
                                           Component& component, const nlohmann::json& value,
                                           std::string& error) {
        if (value.is_string()) {
          for (const auto& [choiceName, choice] : choices) {
            if (value.get<std::string>() == choiceName) {
              static_cast<T&>(component).*member = choice;
              return true;
            }
          }
        }
        error = "expected one of";
        for (const auto& choice : choices) error += " \"" + choice.first + "\"";
        return false;
      };
      return *this;
    }
    // A field with its own reader, for values that need checking or converting.
    TypeBuilder& CustomField(std::string name,
                             std::function<bool(T&, const nlohmann::json&, std::string&)> read) {
      info_->fields[std::move(name)] = [read = std::move(read)](Component& component,
                                                                const nlohmann::json& value,
                                                                std::string& error) {
        return read(static_cast<T&>(component), value, error);
      };
      return *this;
    }

   private:
    TypeInfo* info_;
  };

  // Registers (or replaces) the type `name`, made by T's default constructor.
  template <typename T>
  TypeBuilder<T> Register(std::string name) {
    auto& info = types_[name];
    info.name = std::move(name);
    info.make = [] { return std::make_unique<T>(); };
    info.fields.clear();
    return TypeBuilder<T>(info);
  }

  const TypeInfo* Find(std::string_view name) const {
    const auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }

  std::vector<std::string> TypeNames() const {
    std::vector<std::string> names;
    for (const auto& entry : types_) names.push_back(entry.first);
    return names;
  }

 private:
  std::map<std::string, TypeInfo, std::less<>> types_;
};

}  // namespace eng
