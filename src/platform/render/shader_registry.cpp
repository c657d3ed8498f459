/*
 * Keeps shader sources by name in one process-wide map and stamps each registration with the next
 * value of a shared counter. A user of an entry compares stamps to notice that its source was
 * replaced.
 */
#include "platform/render/shader_registry.h"

#include <map>

#include "platform/core/debug.h"
#include "platform/render/material.h"

namespace engine {

namespace {

// Created on the first call, so registering during static initialisation finds a live map.
std::map<std::string, ShaderRegistry::Entry>& Entries() {
  static std::map<std::string, ShaderRegistry::Entry> entries;
  return entries;
}

uint64_t g_revision = 0;

}  // namespace

bool ShaderRegistry::Register(const std::string& name, ShaderSource source) {
  if (name.empty() || name == "Unlit" || name == "Sprite" || name == "UI" ||
      name == PieceShader::kName) {
    Debug::LogError("[render.shader-name-taken] \"" + name +
                    "\" is a built-in shader's name (or empty); not registered");
    return false;
  }
  // Replacing reuses the map node, so pointers from Find stay valid and see the new source.
  Entry& e = Entries()[name];
  e.source = std::move(source);
  e.revision = ++g_revision;
  return true;
}

const ShaderRegistry::Entry* ShaderRegistry::Find(const std::string& name) {
  auto it = Entries().find(name);
  return it == Entries().end() ? nullptr : &it->second;
}

uint64_t ShaderRegistry::revision() { return g_revision; }

}  // namespace engine
