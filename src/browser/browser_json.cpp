// The JSON descriptions of the browser records.

#include "browser/browser_state.hpp"
#include "common/codec.hpp"

namespace zl::browser {

ZL_JSON_RECORD(RgbaImage, "RgbaImage", field<&RgbaImage::width>("width", required),
               field<&RgbaImage::height>("height", required),
               field<&RgbaImage::rgba>("rgba", required))

ZL_JSON_RECORD(Refresh, "Refresh", field<&Refresh::after_ms>("after_ms", required),
               field<&Refresh::fetched>("fetched"))

ZL_JSON_RECORD(HistoryEntry, "HistoryEntry", field<&HistoryEntry::url>("url", required),
               field<&HistoryEntry::title>("title"), field<&HistoryEntry::page>("page"),
               field<&HistoryEntry::refresh>("refresh", optional, if_present),
               field<&HistoryEntry::images>("images", optional, if_nonempty))

ZL_JSON_RECORD(Tab, "Tab", field<&Tab::history>("history"), field<&Tab::position>("position"),
               field<&Tab::focused>("focused"), field<&Tab::fields>("fields"),
               field<&Tab::scroll_y>("scroll_y"), field<&Tab::scroll_x>("scroll_x"))

ZL_JSON_RECORD(BrowserState, "BrowserState", field<&BrowserState::tabs>("tabs"),
               field<&BrowserState::active>("active"),
               field<&BrowserState::zoom_levels>("zoom_levels", optional, if_nonempty),
               field<&BrowserState::image_cache>("image_cache", optional, if_nonempty))

}  // namespace zl::browser
