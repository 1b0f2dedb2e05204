#pragma once
// Effects that leave the machine's own files: an application window's HTTP
// request, a download into the home "Downloads" folder, pointing the
// browser at a URL and launching an application. Requests and downloads
// need the "browser.v1" family; the other two run as ordinary actions with
// those actions' own grant checks.

#include <string>
#include <string_view>

#include "applications/app_effect.hpp"
#include "common/error.hpp"
#include "environment/effects/effect_runner.hpp"

namespace zl::environment::effects {

// The file name a download of the URL is saved under: the last path segment
// reduced to letters, digits, "-", "." and "_" (at most 96 characters), or,
// when that is empty or hidden, the host's letters, digits, "-" and "."
// followed by ".page" ("download.page" without a host).
std::string download_file_name(std::string_view url);

Result<void> carry_out(EffectRun& run, applications::effect::ServiceRequest effect);
Result<void> carry_out(EffectRun& run, applications::effect::DownloadUrl effect);
Result<void> carry_out(EffectRun& run, applications::effect::OpenUrl effect);
Result<void> carry_out(EffectRun& run, applications::effect::LaunchApp effect);

}  // namespace zl::environment::effects
