import json

import pytest

from conftest import needs_engine


def nested_lists(depth):
    value = []
    for _ in range(depth - 1):
        value = [value]
    return value


class Unserialisable:
    pass


def circular():
    items = []
    items.append(items)
    return {"id": "w", "metadata": items}


@pytest.mark.parametrize(
    "definition, text",
    [
        ({}, "missing field `id` at line 1 column 2"),
        ([], "invalid length 1, expected struct WorldDefinition with 7 elements at line 1 column 2"),
        ("w", 'invalid type: string "w", expected struct WorldDefinition at line 1 column 3'),
        (None, "invalid type: unit value, expected struct WorldDefinition at line 1 column 4"),
        ([1, "w", [], [], {}, [], None, 5], "trailing characters at line 1 column 32"),
        ({"id": "w", "schema_version": -1}, "invalid value: integer `-1`, expected u32 at line 1 column 32"),
        ({"id": 5}, "invalid type: integer `5`, expected a string at line 1 column 8"),
        # An unknown key is skipped, but its value must still be valid JSON.
        ({"id": "w", "extra": float("inf")}, "expected value at line 1 column 22"),
        ({"id": "w", "metadata": float("nan")}, "expected value at line 1 column 25"),
        ({"id": "w", "metadata": nested_lists(127)}, "recursion limit exceeded at line 1 column 151"),
        ({"id": "\udc80"}, "lone leading surrogate in hex escape at line 1 column 14"),
        ({"id": "\ud800"}, "unexpected end of hex escape at line 1 column 15"),
    ],
    ids=[
        "empty-dict", "empty-list", "str", "none", "too-long-list", "negative-u32", "id-not-text",
        "inf-in-unknown-key", "nan-in-metadata", "nesting-limit",
        "lone-trailing-surrogate", "unpaired-leading-surrogate",
    ],
)
def test_definition_refused_with_position(zl, definition, text):
    with pytest.raises(ValueError) as error:
        zl.World(definition)
    assert str(error.value) == text


def test_integer_beyond_u64_is_read_as_float(zl):
    with pytest.raises(ValueError) as error:
        zl.World({"id": "w", "schema_version": 2**64})
    assert str(error.value) == (
        "invalid type: floating point `18446744073709551616.0`, expected u32 at line 1 column 50")


@pytest.mark.parametrize(
    "definition",
    [
        {"id": "w"},
        {"id": "w", "extra": [1, 2]},
        [1, "w"],
        (1, "w"),  # a tuple is read like a list
        {"id": "w", "metadata": nested_lists(126)},
        {"id": "w", "metadata": {True: 1, None: 2, 1.5: 3, 7: 4}},  # keys become text
        {"id": "w", "metadata": "\U0001f600"},  # escaped as a surrogate pair
    ],
    ids=["minimal", "unknown-key", "array-form", "tuple", "deepest-nesting", "non-text-keys", "pair"],
)
def test_definition_read(zl, definition):
    assert isinstance(zl.World(definition), zl.World)


@pytest.mark.parametrize(
    "definition, error_type",
    [
        ({"id": "w", "metadata": b"bytes"}, TypeError),
        ({"id": "w", "metadata": {(1, 2): 1}}, TypeError),
        ({"id": "w", "metadata": {1, 2}}, TypeError),
        ({"id": "w", "metadata": Unserialisable()}, TypeError),
        (circular(), ValueError),
    ],
    ids=["bytes", "tuple-key", "set", "object", "circular"],
)
def test_dumps_failures_propagate_unchanged(zl, definition, error_type):
    with pytest.raises(error_type) as expected:
        json.dumps(definition)
    with pytest.raises(error_type) as error:
        zl.World(definition)
    assert str(error.value) == str(expected.value)


@pytest.mark.parametrize(
    "config, text",
    [
        ({}, "missing field `actor` at line 1 column 2"),
        ({"actor": "a"}, "missing field `machines` at line 1 column 14"),
        (["a", ["m1"], []], "invalid length 3, expected struct EnvironmentConfig with 5 elements at line 1 column 17"),
        (["a", ["m1"], [], [], 5, 6], "trailing characters at line 1 column 26"),
        ({"actor": "a", "machines": "m1", "actions": [], "observations": []},
         'invalid type: string "m1", expected a sequence at line 1 column 31'),
        (["a", ["m1"], [], [], -1], "invalid value: integer `-1`, expected u32 at line 1 column 24"),
    ],
)
def test_session_config_refused_before_locking(world, config, text):
    with pytest.raises(ValueError) as error:
        world.environment(config)
    assert str(error.value) == text


@needs_engine
def test_definition_round_trip_orders_metadata_keys(zl):
    world = zl.World({"id": "w", "metadata": {"b": 1, "a": 2, "B": 3}})
    metadata = world.definition()["metadata"]
    assert list(metadata) == ["B", "a", "b"]


@needs_engine
@pytest.mark.parametrize(
    "metadata, expected",
    [
        ({1: "int key", "1": "text key"}, {"1": "text key"}),  # the later key wins
        (2**63, 2**63),
        (-(2**63), -(2**63)),
        (2**64, float(2**64)),
    ],
    ids=["repeated-key", "u64", "i64", "beyond-u64"],
)
def test_free_form_values_keep_their_number_kind(zl, metadata, expected):
    got = zl.World({"id": "w", "metadata": metadata}).definition()["metadata"]
    assert got == expected and type(got) is type(expected)


@needs_engine
@pytest.mark.parametrize("collecting", [True, False])
def test_reading_a_result_leaves_the_collector_as_it_was(machine_world, collecting):
    import gc

    was = gc.isenabled()
    try:
        gc.enable() if collecting else gc.disable()
        machine_world.trajectory()
        machine_world.definition()
        assert gc.isenabled() is collecting
    finally:
        gc.enable() if was else gc.disable()
