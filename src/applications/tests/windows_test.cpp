#include <gtest/gtest.h>

#include "applications/app_catalog.hpp"
#include "applications/desktop_scene.hpp"
#include "applications/file_tabs.hpp"
#include "applications/terminal.hpp"
#include "applications/window_delivery.hpp"
#include "applications/window_input.hpp"

namespace zl::applications {
namespace {

TEST(OpenAppWindow, BuildsStateAndFirstLoadPerApplication) {
  DesktopState d;
  d.home = "/home/ada/";
  auto files = open_app_window(d, "files", "");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->first, 1u);
  ASSERT_EQ(files->second.size(), 1u);
  const auto& list = std::get<effect::ListFolder>(files->second[0]);
  EXPECT_EQ(list.path, "/");
  EXPECT_EQ(list.tab, 0u);

  auto editor = open_app_window(d, "editor", "");
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->second.empty());
  auto term = open_app_window(d, "terminal", "ignored");
  EXPECT_EQ(std::get<Terminal>(d.windows.at(term->first).state).prompt, "$");

  EXPECT_EQ(open_app_window(d, "video_editor", "").error(), "unknown application: video_editor");
  auto video = open_app_window(d, "videoeditor", "");
  ASSERT_TRUE(video);
  EXPECT_EQ(video->first, 4u);  // the failed open consumed no id
  EXPECT_EQ(std::get<NativeApp>(d.windows.at(4).state).app, "video_editor");
  auto eda = open_app_window(d, "edakit", "");
  EXPECT_EQ(std::get<NativeApp>(d.windows.at(eda->first).state).document(),
            "/home/ada/Documents/EdaKit");
  EXPECT_EQ(d.focused, eda->first);
  EXPECT_EQ(d.stacking.back(), eda->first);
}

TEST(TerminalWindow, EnterRunsTheLineAndTheResultReachesEveryTerminal) {
  DesktopState d;
  d.prompt = "ada@m1:~$";
  const uint64_t a = open_app_window(d, "terminal", "")->first;
  const uint64_t b = open_app_window(d, "terminal", "")->first;
  ASSERT_TRUE(type_into_window(d, "ls -l"));
  auto effects = press_key(d, "Enter");
  ASSERT_TRUE(effects);
  ASSERT_EQ(effects->size(), 1u);
  const auto& run = std::get<effect::RunInTerminal>((*effects)[0]);
  EXPECT_EQ(run.command, "ls -l");
  EXPECT_EQ(run.window, b);

  d.prompt = "ada@m1:/tmp$";
  ASSERT_TRUE(terminal_command_done(d, b, transcript_entry("p", "ls -l", "x\n", "", 0)));
  EXPECT_EQ(std::get<Terminal>(d.windows.at(a).state).prompt, "ada@m1:/tmp$");
  EXPECT_EQ(std::get<Terminal>(d.windows.at(b).state).transcript.size(), 1u);
  ASSERT_TRUE(terminal_command_done(d, b, std::nullopt));
  EXPECT_TRUE(std::get<Terminal>(d.windows.at(b).state).transcript.empty());

  const uint64_t e = open_app_window(d, "editor", "/x")->first;
  EXPECT_EQ(terminal_command_done(d, e, std::nullopt).error(), "window is not a terminal");
  EXPECT_EQ(terminal_command_done(d, 99, std::nullopt).error(), "window not found");
}

TEST(TerminalWindow, WheelScrollSteps) {
  struct Case {
    uint64_t start;
    int32_t delta_y;
    uint64_t after;
    bool taken;
  };
  for (const Case& c :
       {Case{10, 0, 10, false}, Case{10, 5, 9, true}, Case{10, -5, 11, true}, Case{10, 40, 8, true},
        Case{0, 19, 0, false}, Case{4096, -100, 4096, false}}) {
    DesktopState d;
    const uint64_t id = open_app_window(d, "terminal", "")->first;
    std::get<Terminal>(d.windows.at(id).state).scroll = c.start;
    EXPECT_EQ(scroll_window(d, id, "", 0, 0, WheelDelta{0, c.delta_y, false, false}), c.taken);
    EXPECT_EQ(std::get<Terminal>(d.windows.at(id).state).scroll, c.after) << c.delta_y;
  }
  DesktopState d;
  EXPECT_EQ(scroll_window(d, 5, "", 0, 0, {}).error(), "window not found");
}

TEST(WindowDelivery, FolderListingIsSortedIntoTheTab) {
  DesktopState d;
  const uint64_t id = open_app_window(d, "files", "/home")->first;
  auto row = [](std::string entry, FileKind kind) {
    FileRow r;
    r.entry = std::move(entry);
    r.kind = kind;
    return r;
  };
  std::vector<FileRow> rows = {row("b", FileKind::file), row("a/", FileKind::directory),
                               row("B", FileKind::file)};
  ASSERT_TRUE(show_folder_listing(d, id, 0, rows));
  const auto& entries = std::get<Files>(d.windows.at(id).state).tabs[0].entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].entry, "B");
  EXPECT_EQ(entries[1].entry, "a/");
  EXPECT_EQ(show_folder_listing(d, id, 1, {}).error(), "tab not found");
  const uint64_t t = open_app_window(d, "terminal", "")->first;
  EXPECT_EQ(show_folder_listing(d, t, 0, {}).error(), "window is not a file manager");
  EXPECT_EQ(deliver_request_failure(d, t, "r", "m").error(), "window is not a native application");
}

TEST(Clipboard, RefusesOversizedText) {
  DesktopState d;
  ASSERT_TRUE(copy_to_clipboard(d, std::string(1'048'576, 'x')));
  EXPECT_EQ(copy_to_clipboard(d, std::string(1'048'577, 'x')).error(),
            "the selection is too large to copy");
  EXPECT_EQ(d.clipboard_text->size(), 1'048'576u);
}

TEST(TerminalText, PromptsPerShell) {
  struct Case {
    const char* cwd;
    const char* home;
    const char* shell;
    const char* prompt;
  };
  for (const Case& c :
       {Case{"/home/ada", "/home/ada/", "posix", "ada@m1:~$"},
        Case{"/home/ada/src", "/home/ada", "posix", "ada@m1:~/src$"},
        Case{"/home/adam", "/home/ada", "posix", "ada@m1:/home/adam$"},
        Case{"/etc", "", "posix", "ada@m1:/etc$"},
        Case{"/home/ada", "/home/ada", "zsh", "ada@m1 ~ %"},
        Case{"/Users/ada/Documents/", "/Users/ada", "zsh", "ada@m1 Documents %"},
        Case{"/", "/Users/ada", "zsh", "ada@m1 / %"}, Case{"/", "", "winshell", "PS C:\\>"},
        Case{"/home/ann", "/home/ann", "winshell", "PS C:\\home\\ann>"},
        Case{"/D:/work", "", "winshell", "PS D:\\work>"}}) {
    EXPECT_EQ(prompt_for("ada", "m1", c.cwd, c.home, c.shell), c.prompt) << c.cwd;
  }
}

// `count` copies of 'a' followed by `tail` (built by appending, which keeps
// the compiler's bounds analysis of string concatenation quiet).
std::string run_of_a(size_t count, std::string_view tail) {
  std::string out(count, 'a');
  out.append(tail);
  return out;
}

TEST(TerminalText, TranscriptEntriesCutLongOutputOnCharacterBoundaries) {
  const auto five = transcript_entry("", "cmd", std::string(5000, 'a'), "", 2);
  EXPECT_EQ(five.prompt, "$");
  EXPECT_EQ(five.stdout_text, run_of_a(4096, "\n[\xE2\x80\xA6 904 bytes truncated]"));
  EXPECT_EQ(transcript_entry("p", "c", std::string(4096, 'a'), "", 0).stdout_text.size(), 4096u);
  // A two-byte character straddling the cut moves the cut back to its start.
  const std::string text = run_of_a(4095,
                                    "\xC3\xA9"
                                    "b");
  const auto cut = transcript_entry("p", "c", "", text, 0);
  EXPECT_EQ(cut.stderr_text, run_of_a(4095, "\n[\xE2\x80\xA6 3 bytes truncated]"));
}

TEST(Catalog, FileApplicationsModifiersCursorsAndFamilies) {
  for (const auto& [path, app] :
       std::vector<std::pair<const char*, const char*>>{{"/a/b.XLSX/", "spreadsheet"},
                                                        {"/x.csv", "spreadsheet"},
                                                        {"/a.db3", "database"},
                                                        {"/p/board.edakit_pcb", "edakit"},
                                                        {"/m/part.STEP", "cadkit"},
                                                        {"/notes", "editor"},
                                                        {"/a.txt", "editor"}}) {
    EXPECT_EQ(app_for_file(path), app) << path;
  }
  EXPECT_EQ(parse_modifiers({"Ctrl", "SHIFT", "cmd"}), 13);
  EXPECT_EQ(parse_modifiers({}), 0);
  EXPECT_EQ(parse_modifiers({"alt", "Hyper"}).error(), "unknown modifier hyper");
  for (const auto& [id, captured, kind] : std::vector<std::tuple<const char*, bool, int>>{
           {"window:3:resize:nw", false, 6},
           {"window:3:resize:e", false, 4},
           {"window:3:resize:q", false, 0},
           {"window:3:drag", true, 8},
           {"drag", false, 7},
           {"window:1:content:paint:canvas:main", false, 9},
           {"shell:address", false, 1},
           {"window:2:content:terminal-input", false, 1},
           {"shell:launch:mail", false, 2}}) {
    EXPECT_EQ(cursor_for_target(id, captured), kind) << id;
  }
  EXPECT_EQ(os_family_from_name("MacOS 14"), OsFamily::macos);
  EXPECT_EQ(os_family_from_name("linux"), OsFamily::ubuntu);
  EXPECT_EQ(os_family_from_name("iOS"), OsFamily::ios);
  EXPECT_FALSE(os_family_from_name("beos").has_value());
  EXPECT_EQ(app_entry(OsFamily::windows, "browser"), "WebPort");
  EXPECT_FALSE(app_entry(OsFamily::android, "settings").has_value());
  EXPECT_FALSE(app_entry(OsFamily::macos, "file_manager").has_value());
}

TEST(FileTabs, TitlesPathsAndPlaces) {
  DesktopState d;
  d.home = "/home/ada///";
  EXPECT_EQ(trash_dir(d), "/home/ada/.local/share/Trash/files");
  DesktopState rootless;
  EXPECT_EQ(file_manager_dir(rootless), "/");
  EXPECT_EQ(trash_dir(rootless), "/.local/share/Trash/files");

  FileTab tab;
  tab.path = "/home/ada/.local/share/Trash/files/";
  EXPECT_EQ(file_tab_title(tab, OsFamily::windows, "/home/ada", trash_dir(d)), "Recycle Bin");
  EXPECT_TRUE(file_tab_shows(tab, trash_dir(d)));
  EXPECT_FALSE(file_tab_shows(tab, ""));
  tab.path = "/srv/data";
  EXPECT_EQ(file_tab_title(tab, OsFamily::macos, "/home/ada", trash_dir(d)), "data");
  tab.selected = "a.txt";
  EXPECT_EQ(file_tab_selected_path(tab), "/srv/data/a.txt");
  tab.scope = "recents";
  EXPECT_TRUE(file_tab_shows(tab, "/nowhere"));
  EXPECT_TRUE(file_tab_is_current_dir(tab, "/srv/data/"));
}

TEST(DesktopSceneGeometry, ContentRectanglesPerFamilyAndApplication) {
  const Rect frame{100, 50, 800, 600};
  struct Case {
    OsFamily family;
    const char* app;
    Rect content;
  };
  for (const Case& c : {Case{OsFamily::macos, "terminal", {101, 92, 798, 557}},
                        Case{OsFamily::windows, "files", {101, 88, 798, 561}},
                        Case{OsFamily::ubuntu, "browser", {101, 136, 798, 513}},
                        Case{OsFamily::macos, "code", {101, 85, 798, 564}},
                        Case{OsFamily::ios, "browser", {100, 154, 800, 416}},
                        Case{OsFamily::android, "browser", {100, 146, 800, 456}},
                        Case{OsFamily::ios, "music", {100, 100, 800, 518}}}) {
    EXPECT_EQ(desktop_scene::window_content_rect(c.family, frame, c.app), c.content)
        << to_string(c.family) << c.app;
  }
  EXPECT_EQ(desktop_scene::window_content_rect(OsFamily::ios, Rect{0, 0, 10, 10}, "files"),
            (Rect{0, 96, 10, 1}));
}

}  // namespace
}  // namespace zl::applications
