// Page validation on a page of 1,000 elements (the browser checks every page
// it receives), beside reading the same page text: once with the JSON reader
// alone (the floor of any page load) and once into the page records.
#include <benchmark/benchmark.h>

#include <string>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "protocol/page.hpp"
#include "protocol/page_validate.hpp"

namespace {

using namespace zl::protocol;

// A feed-like page: 100 cards, each with a row of an avatar, a heading and a
// badge, two texts, a link, a button and an icon, styled as services style them.
Page feed_page() {
  Page page;
  page.title = "Feed";
  page.theme = PageTheme{"#1a73e8", "#ffffff", "#f5f5f5", "#202124", "#5f6368", 960};
  Style card;
  card.background = "#ffffff";
  card.border = "#dadce0";
  card.radius = 8;
  card.padding = 12;
  const PageAction open{"GET", "http://social.test/post", {{"id", "$q"}}};
  for (int i = 0; i < 100; ++i) {
    const std::string id = "post-" + std::to_string(i);
    Style avatar;
    avatar.background = "#5b6dcd";
    avatar.width = 32;
    avatar.height = 32;
    avatar.size = 12;
    element::Row row{id + "-head", {}, 8, "center", Style{}};
    row.children = {element::Thumbnail{id + "-avatar", "AL", avatar, std::nullopt},
                    element::Heading{id + "-title", "A post about things", 3},
                    element::Badge{id + "-badge", "new", Style{}}};
    element::Card c{id, {}, card, open};
    c.children = {std::move(row),
                  element::Text{id + "-body", "Some body text that a person wrote."},
                  element::Text{id + "-meta", "2 hours ago"},
                  element::Link{id + "-link", "Open", "http://social.test/p", std::nullopt},
                  element::Button{id + "-like", "Like", open, std::nullopt},
                  element::Icon{id + "-share", "share", "Share", Style{}, std::nullopt}};
    page.elements.push_back(std::move(c));
  }
  return page;
}

void BM_ValidatePage(benchmark::State& state) {
  const Page page = feed_page();
  for (auto _ : state) {
    auto result = page.validate();
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValidatePage);

void BM_ReadPageTextAsValue(benchmark::State& state) {
  const std::string text = write_page_text(feed_page());
  for (auto _ : state) {
    auto value = zl::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadPageTextAsValue);

void BM_ReadPageRecords(benchmark::State& state) {
  const std::string text = write_page_text(feed_page());
  for (auto _ : state) {
    auto page = read_page(text);
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadPageRecords);

void BM_WritePage(benchmark::State& state) {
  const Page page = feed_page();
  for (auto _ : state) {
    auto text = write_page_text(page);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WritePage);

}  // namespace

BENCHMARK_MAIN();
