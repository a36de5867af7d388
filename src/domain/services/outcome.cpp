#include "domain/services/outcome.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "zedevid::StateError" → "StateError"; template arguments keep their own qualifiers.
std::string withoutNamespaces(const std::string& name) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && c == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

}  // namespace

std::string errorText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->toString();
  return error.what();
}

std::string errorText(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorText(e);
  } catch (...) {
    return "Unknown error";
  }
}

std::string errorTypeName(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->typeName();
  return withoutNamespaces(demangle(typeid(error).name()));
}

std::string errorTypeName(const std::exception_ptr& error) {
  if (!error) return "Null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorTypeName(e);
  } catch (...) {
    return "UnknownError";
  }
}

}  // namespace zedevid
