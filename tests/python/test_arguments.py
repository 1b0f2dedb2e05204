import pytest

from conftest import CONFIG, needs_engine


@pytest.mark.parametrize(
    "args, kwargs, text",
    [
        ((), {}, "World.__new__() missing 1 required positional argument: 'definition'"),
        (({"id": "w"}, 1, 2), {}, "World.__new__() takes from 1 to 2 positional arguments but 3 were given"),
        (({"id": "w"},), {"sed": 1}, "World.__new__() got an unexpected keyword argument 'sed'"),
        (({"id": "w"},), {"definition": {}}, "World.__new__() got multiple values for argument 'definition'"),
    ],
)
def test_constructor_argument_list(zl, args, kwargs, text):
    with pytest.raises(TypeError) as error:
        zl.World(*args, **kwargs)
    assert str(error.value) == text


@pytest.mark.parametrize(
    "method, args, kwargs, text",
    [
        ("fork", (), {}, "World.fork() missing 1 required positional argument: 'snapshot'"),
        ("reset", (1, 2), {}, "World.reset() takes from 0 to 1 positional arguments but 2 were given"),
        ("session", ("a", "b"), {}, "World.session() takes 1 positional arguments but 2 were given"),
        ("add_computer", ({},), {}, "World.add_computer() missing 2 required positional arguments: 'node' and 'links'"),
        ("add_computer", (), {}, "World.add_computer() missing 3 required positional arguments: 'computer', 'node', and 'links'"),
        ("add_computer", ({}, {}, [], 1), {}, "World.add_computer() takes 3 positional arguments but 4 were given"),
        ("environment", (), {"conf": 1}, "World.environment() got an unexpected keyword argument 'conf'"),
        ("import_snapshot", ("x",), {"json": "y"}, "World.import_snapshot() got multiple values for argument 'json'"),
        ("restore", ({},), {}, "argument 'snapshot': 'dict' object cannot be converted to 'Snapshot'"),
        ("fork", (), {"snapshot": None}, "argument 'snapshot': 'NoneType' object cannot be converted to 'Snapshot'"),
        ("snapshot", (1,), {}, "World.snapshot() takes no arguments (1 given)"),
        ("state_hash", (), {"x": 1}, "World.state_hash() takes no keyword arguments"),
    ],
)
def test_world_argument_list(world, method, args, kwargs, text):
    with pytest.raises(TypeError) as error:
        getattr(world, method)(*args, **kwargs)
    assert str(error.value) == text


NOT_AN_INTEGER = "'{}' object cannot be interpreted as an integer"
NOT_A_STR = "'{}' object cannot be converted to 'str'"


@pytest.mark.parametrize(
    "method, args, text",
    [
        ("reset", (1.5,), "argument 'seed': " + NOT_AN_INTEGER.format("float")),
        ("reset", (None,), "argument 'seed': " + NOT_AN_INTEGER.format("NoneType")),  # None is not the default
        ("reset", ("1",), "argument 'seed': " + NOT_AN_INTEGER.format("str")),
        ("session", (5,), "argument 'id': " + NOT_A_STR.format("int")),
        ("remove_computer", (None,), "argument 'id': " + NOT_A_STR.format("NoneType")),
        ("import_snapshot", (b"{}",), "argument 'json': " + NOT_A_STR.format("bytes")),
    ],
)
def test_wrong_argument_type_names_the_parameter(world, method, args, text):
    with pytest.raises(TypeError) as error:
        getattr(world, method)(*args)
    assert str(error.value) == text


@pytest.mark.parametrize("seed, text", [(-1, "can't convert negative int to unsigned"),
                                        (2**64, "int too big to convert")])
def test_out_of_range_seed_is_overflow_without_prefix(zl, world, seed, text):
    for call in (lambda: world.reset(seed), lambda: zl.World({"id": "w"}, seed)):
        with pytest.raises(OverflowError) as error:
            call()
        assert str(error.value) == text


@pytest.mark.parametrize(
    "call",
    [lambda w: w.session("\udc80"), lambda w: w.import_snapshot("{\ud800}"), lambda w: w.remove_computer("\udfff")],
)
def test_lone_surrogate_text_raises_encode_error(world, call):
    with pytest.raises(UnicodeEncodeError):
        call(world)


@pytest.mark.parametrize(
    "seed", [0, 5, True, 2**64 - 1], ids=["zero", "small", "bool", "max"]
)
def test_constructor_seed_accepted(zl, seed):
    assert isinstance(zl.World({"id": "w"}, seed), zl.World)
    assert isinstance(zl.World(definition={"id": "w"}, seed=seed), zl.World)


@pytest.mark.parametrize("seed", [None, 1.5, "1"])
def test_constructor_seed_not_an_integer(zl, seed):
    with pytest.raises(TypeError) as error:
        zl.World({"id": "w"}, seed=seed)
    assert str(error.value) == "argument 'seed': " + NOT_AN_INTEGER.format(type(seed).__name__)


def test_seed_is_converted_before_the_definition_is_read(zl):
    # An unreadable definition and a bad seed: the seed is reported.
    with pytest.raises(OverflowError):
        zl.World({}, seed=-1)


@needs_engine
@pytest.mark.parametrize(
    "method, args, kwargs, error_type, text",
    [
        ("step", (), {}, TypeError, "Environment.step() missing 1 required positional argument: 'actions'"),
        ("scene", (1, 2, 3), {}, TypeError, "Environment.scene() takes from 0 to 2 positional arguments but 3 were given"),
        ("render", (), {"depth": 1}, TypeError, "Environment.render() got an unexpected keyword argument 'depth'"),
        ("observe", (1,), {}, TypeError, "Environment.observe() takes no arguments (1 given)"),
        ("scene", (-1,), {}, OverflowError, "can't convert negative int to unsigned"),
        ("render", (10, 2**32), {}, OverflowError, "out of range integral type conversion attempted"),
        ("scene", ("10",), {}, TypeError, "argument 'width': " + NOT_AN_INTEGER.format("str")),
        ("render", (10, 2.5), {}, TypeError, "argument 'height': " + NOT_AN_INTEGER.format("float")),
        # Width is converted before height.
        ("scene", ("a", "b"), {}, TypeError, "argument 'width': " + NOT_AN_INTEGER.format("str")),
    ],
)
def test_environment_arguments(env, method, args, kwargs, error_type, text):
    with pytest.raises(error_type) as error:
        getattr(env, method)(*args, **kwargs)
    assert str(error.value) == text


@needs_engine
@pytest.mark.parametrize("method", ["scene", "render"])
@pytest.mark.parametrize("size", [(0, 768), (10, 0), (4097, 4096), (4096, 4097), (16777217, 1)])
def test_viewport_limits(env, method, size):
    with pytest.raises(ValueError) as error:
        getattr(env, method)(*size)
    assert str(error.value) == "invalid: viewport must contain 1..16777216 pixels"
