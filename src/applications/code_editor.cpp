#include "applications/code_editor.hpp"

#include "common/codec.hpp"

namespace zl::applications {

EditorSettings editor_settings(const applications::NativeApp& editor) {
  EditorSettings settings;
  if (editor.state.is_object()) {
    const auto it = editor.state.find("settings");
    if (it != editor.state.end() && it->is_object()) {
      const auto dark = it->find("dark");
      if (dark != it->end() && dark->is_boolean()) settings.dark = dark->get<bool>();
    }
  }
  return settings;
}

applications::AppEffects on_git_result(applications::NativeApp& editor, uint64_t /*window*/,
                                       const std::string& /*request*/,
                                       const CommandRecord& record) {
  if (!editor.state.is_object()) editor.state = Json::object();
  editor.state["folder"] = record.folder;
  editor.state["prompt"] = record.prompt;
  Json& output = editor.state["output"];
  if (!output.is_array() || record.clear) output = Json::array();
  if (record.entry) output.push_back(json::to_json(*record.entry));
  return {};
}

}  // namespace zl::applications
