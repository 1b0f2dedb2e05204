#pragma once
// What native applications, the shell and key-chord handlers hand back
// instead of touching files, the network, the screen or the clipboard
// themselves. The environment's effect runner carries these out in order.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "computer/debugger.hpp"

namespace zl::applications {

namespace effect {
struct OpenInEditor { std::string path; uint64_t window = 0; };
struct SaveFile { std::string path; std::vector<uint8_t> bytes; uint64_t window = 0; };
struct ListFolder { std::string path; uint64_t window = 0; uint64_t tab = 0; };
struct RunInTerminal { std::string command; uint64_t window = 0; };
struct OpenUrl { std::string url; };
struct ServiceRequest {
  std::string request;  // the window's own id for the request
  std::string method;
  std::string url;
  std::vector<uint8_t> body;
  uint64_t window = 0;
};
struct CreateFolder { std::string path; };
struct DownloadUrl { std::string url; };
struct Screenshot { std::string folder; };  // may be empty
struct LoadImage { std::string path; uint64_t window = 0; };
struct LaunchApp { std::string kind; std::string argument; };
struct CreateFile { std::string path; };
struct CopyPath { std::string from; std::string to; };
struct MovePath { std::string from; std::string to; };
struct TrashPath { std::string path; std::string trash; };
struct RestoreFromTrash { std::string name; };
struct EmptyTrash {};
struct WalkFolder { std::string path; uint64_t window = 0; uint32_t depth = 0; };
struct ReadTextFiles { std::string request; std::vector<std::string> paths; uint64_t window = 0; };
struct RunForApp { std::string request; std::string folder; std::string command; uint64_t window = 0; };
struct CopyText { std::string text; };
struct Noop {};
struct SaveImage {
  std::string path;
  std::vector<uint8_t> pixels;  // RGBA
  uint64_t window = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
struct RenderText { std::string text; uint64_t window = 0; uint16_t size = 0; uint8_t bold = 0; };
struct ImportFile { std::string path; uint64_t window = 0; };
struct ExportFile { std::string path; std::vector<uint8_t> bytes; uint64_t window = 0; };
struct CopyPicture {
  std::vector<uint8_t> pixels;  // RGBA
  uint64_t window = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
struct PastePicture { uint64_t window = 0; };
struct DebugRequest { std::string request; debugger::DebugRequest debug; uint64_t window = 0; };
}  // namespace effect

// The variant index is the effect's tag number (0 OpenInEditor … 28 DebugRequest).
using AppEffect = std::variant<
    effect::OpenInEditor, effect::SaveFile, effect::ListFolder, effect::RunInTerminal,
    effect::OpenUrl, effect::ServiceRequest, effect::CreateFolder, effect::DownloadUrl,
    effect::Screenshot, effect::LoadImage, effect::LaunchApp, effect::CreateFile, effect::CopyPath,
    effect::MovePath, effect::TrashPath, effect::RestoreFromTrash, effect::EmptyTrash,
    effect::WalkFolder, effect::ReadTextFiles, effect::RunForApp, effect::CopyText, effect::Noop,
    effect::SaveImage, effect::RenderText, effect::ImportFile, effect::ExportFile,
    effect::CopyPicture, effect::PastePicture, effect::DebugRequest>;

using AppEffects = std::vector<AppEffect>;

}  // namespace zl::applications
