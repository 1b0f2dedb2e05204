// The JSON descriptions of the application, window and desktop records.

#include "applications/app_instance.hpp"
#include "applications/app_state.hpp"
#include "applications/desktop.hpp"
#include "applications/native_app.hpp"
#include "applications/terminal.hpp"
#include "applications/window.hpp"
#include "common/codec.hpp"

namespace zl::applications {

ZL_JSON_RECORD(TerminalEntry, "TerminalEntry", field<&TerminalEntry::prompt>("prompt", required),
               field<&TerminalEntry::command>("command", required),
               field<&TerminalEntry::stdout_text>("stdout", required),
               field<&TerminalEntry::stderr_text>("stderr", required),
               field<&TerminalEntry::exit_code>("exit_code", required))

ZL_JSON_RECORD(NativeApp, "NativeApp", field<&NativeApp::app>("app", required),
               field<&NativeApp::state>("state"))

ZL_JSON_RECORD(Terminal, "Terminal", field<&Terminal::input>("input"),
               field<&Terminal::prompt>("prompt"), field<&Terminal::transcript>("transcript"),
               field<&Terminal::history>("history"), field<&Terminal::cursor>("cursor"),
               field<&Terminal::scroll>("scroll"))

ZL_JSON_RECORD(Editor, "Editor", field<&Editor::path>("path"), field<&Editor::text>("text"),
               field<&Editor::cursor>("cursor"), field<&Editor::dirty>("dirty"))

ZL_JSON_RECORD(FileRow, "FileRow", field<&FileRow::entry>("entry", required),
               field<&FileRow::kind>("kind", required),
               field<&FileRow::size>("size", optional, if_present),
               field<&FileRow::mode>("mode", optional, if_present),
               field<&FileRow::modified>("modified", optional, if_present),
               field<&FileRow::original>("original", optional, if_present))

ZL_JSON_RECORD(Rename, "Rename", field<&Rename::from>("from", required),
               field<&Rename::name>("name", required))

ZL_JSON_RECORD(FileTab, "FileTab", field<&FileTab::path>("path", required),
               field<&FileTab::history>("history"), field<&FileTab::position>("position"),
               field<&FileTab::view>("view"), field<&FileTab::sort>("sort"),
               field<&FileTab::query>("query"), field<&FileTab::searching>("searching"),
               field<&FileTab::rename>("rename", optional, if_present),
               field<&FileTab::scope>("scope"), field<&FileTab::entries>("entries"),
               field<&FileTab::selected>("selected", optional, if_present))

ZL_JSON_RECORD(Files, "Files", field<&Files::tabs>("tabs"), field<&Files::active>("active"))

ZL_JSON_RECORD(Browser, "Browser", field<&Browser::address>("address"))

ZL_JSON_RECORD(Rect, "WindowRect", field<&Rect::x>("x", required), field<&Rect::y>("y", required),
               field<&Rect::width>("w", required), field<&Rect::height>("h", required))

ZL_JSON_RECORD(Scroll, "Scroll", field<&Scroll::grab>("grab", optional, if_present),
               field<&Scroll::offsets>("offsets", optional, if_nonempty),
               field<&Scroll::reveal>("reveal", optional, if_present),
               field<&Scroll::stretch>("stretch", optional, if_present))

ZL_JSON_RECORD(Window, "Window", field<&Window::id>("id", required), field<&Window::title>("title"),
               field<&Window::app_id>("app_id"), field<&Window::state>("state", required),
               field<&Window::minimized>("minimized"), field<&Window::frame>("frame"),
               field<&Window::restored_frame>("restored_frame"),
               field<&Window::maximized>("maximized"), field<&Window::snapped>("snapped"),
               field<&Window::workspace>("workspace"),
               field<&Window::scroll>("scroll", optional, if_nonempty))

ZL_JSON_RECORD(SystemSettings, "SystemSettings", field<&SystemSettings::brightness>("brightness"),
               field<&SystemSettings::volume>("volume"), field<&SystemSettings::wifi>("wifi"),
               field<&SystemSettings::bluetooth>("bluetooth"),
               field<&SystemSettings::airplane_mode>("airplane_mode"),
               field<&SystemSettings::do_not_disturb>("do_not_disturb"),
               field<&SystemSettings::night_light>("night_light"),
               field<&SystemSettings::dark_mode>("dark_mode"),
               field<&SystemSettings::rotation_lock>("rotation_lock"),
               field<&SystemSettings::flashlight>("flashlight"),
               field<&SystemSettings::battery_saver>("battery_saver"),
               field<&SystemSettings::hotspot>("hotspot"),
               field<&SystemSettings::word_wrap>("word_wrap"))

ZL_JSON_RECORD(ClipboardImage, "ClipboardImage", field<&ClipboardImage::width>("width", required),
               field<&ClipboardImage::height>("height", required),
               field<&ClipboardImage::rgba>("rgba", required))

ZL_JSON_RECORD(Clipboard, "Clipboard", field<&Clipboard::paths>("paths"),
               field<&Clipboard::cut>("cut"),
               field<&Clipboard::image>("image", optional, if_present))

ZL_JSON_RECORD(Bookmark, "Bookmark", field<&Bookmark::title>("title", required),
               field<&Bookmark::url>("url", required))

ZL_JSON_RECORD(Download, "Download", field<&Download::name>("name", required),
               field<&Download::path>("path", required), field<&Download::url>("url", required),
               field<&Download::bytes>("bytes", required))

ZL_JSON_RECORD(Notice, "Notice", field<&Notice::app>("app", required),
               field<&Notice::title>("title", required), field<&Notice::body>("body", required),
               field<&Notice::time_us>("time_us", required), field<&Notice::action>("action"),
               field<&Notice::seen>("seen"))

ZL_JSON_RECORD(Overview, "Overview", field<&Overview::slot>("slot", optional, if_present),
               field<&Overview::select>("select"))

ZL_JSON_RECORD(KeyboardState, "KeyboardState", field<&KeyboardState::shift>("shift"),
               field<&KeyboardState::plane>("plane"))

ZL_JSON_RECORD(PointerCapture, "PointerCapture", field<&PointerCapture::window>("window", required),
               field<&PointerCapture::operation>("operation", required),
               field<&PointerCapture::start_x>("start_x"),
               field<&PointerCapture::start_y>("start_y"),
               field<&PointerCapture::original>("original"), field<&PointerCapture::moved>("moved"))

ZL_JSON_RECORD(AppInstance, "AppInstance", field<&AppInstance::kind>("kind", required),
               field<&AppInstance::version>("version", required),
               field<&AppInstance::state>("state", required))

ZL_JSON_RECORD(RegisteredApplications, "RegisteredApplications",
               field<&RegisteredApplications::instances>("instances"))

}  // namespace zl::applications
