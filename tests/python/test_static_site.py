"""HTTP between a machine and the static site host, as an agent sees it:
over the link, the route and the DNS record of the example intranet world."""

import json
import pathlib

import pytest

from conftest import needs_engine

pytestmark = needs_engine

INTRANET = json.loads((pathlib.Path(__file__).resolve().parents[2] / "examples" / "intranet_world.json")
                      .read_text())
AGENT = {"actor": "agent", "machines": ["workstation"], "actions": ["http.v1"],
         "observations": ["semantic.v1"], "action_budget": 8}


def get(env, url):
    result = env.step([{"family": "http.v1", "op": "request", "machine": "workstation",
                        "payload": {"method": "GET", "url": url}}])
    return result["outcomes"][0]


@pytest.fixture
def intranet(zl):
    world = zl.World(INTRANET, seed=7)
    return world, world.environment(AGENT)


def test_pages_and_assets_come_back_with_status_headers_and_body(intranet):
    _, env = intranet
    page = get(env, "http://intranet.office.test/")
    assert page["success"]
    assert page["value"]["status"] == 200
    assert page["value"]["headers"] == {"content-type": "application/vnd.zephyrlattice.page+json"}
    document = json.loads(bytes(page["value"]["body"]))
    assert document["title"] == "Office intranet"
    assert [e["kind"] for e in document["elements"]] == ["heading", "text", "link"]

    asset = get(env, "http://intranet.office.test/hours.txt")
    assert asset["value"] == {"status": 200, "headers": {"content-type": "text/plain"},
                              "body": list(b"Mon-Fri 9-17\n")}


def test_missing_asset_and_unknown_host(intranet):
    _, env = intranet
    missing = get(env, "http://intranet.office.test/missing")
    assert missing["value"] == {"status": 404, "headers": {"content-type": "application/json"},
                                "body": list(b'{"error":"page not found"}')}
    nowhere = get(env, "http://nowhere.office.test/")
    assert not nowhere["success"]
    assert nowhere["error"] == {"code": "action_failed", "message": "action failed"}


def test_exchanges_survive_export_and_import(zl, intranet):
    world, env = intranet
    get(env, "http://intranet.office.test/")
    copy = zl.World(INTRANET, seed=7)
    copy.import_snapshot(world.export_snapshot())
    assert copy.state_hash() == world.state_hash()
    assert copy.export_snapshot() == world.export_snapshot()


def test_an_unreachable_node_is_refused_and_journalled(zl):
    definition = json.loads(json.dumps(INTRANET))
    definition["network"]["nodes"].append({"id": "archive-host", "address": "10.0.0.40", "zone": "local"})
    definition["network"]["dns"].append({"name": "archive.office.test", "address": "10.0.0.40"})
    world = zl.World(definition, seed=7)
    env = world.environment(AGENT)
    outcome = get(env, "http://archive.office.test/")
    assert outcome["error"] == {"code": "action_failed", "message": "action failed"}
    rejected = [r for r in world.trajectory() if r["kind"] == "http.rejected"]
    assert [r["data"]["error"] for r in rejected] == [{"Unreachable": "workstation -> archive-host"}]


def test_the_journal_shows_each_exchange(intranet):
    world, env = intranet
    get(env, "http://intranet.office.test/hours.txt")
    kinds = [r["kind"] for r in world.trajectory()]
    assert kinds.index("http.submitted") < kinds.index("http.completed") < kinds.index("agent.action")
    completed = next(r for r in world.trajectory() if r["kind"] == "http.completed")
    assert completed["data"]["response"] == {"Ok": {"status": 200, "headers": {"content-type": "text/plain"},
                                                    "body": list(b"Mon-Fri 9-17\n")}}
