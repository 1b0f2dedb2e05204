import weakref

import pytest


def test_version_attributes(zl):
    assert zl.__version__ == "0.1.2"
    assert zl.engine_version == "0.1.2"


def test_module_has_only_its_attributes(zl):
    public = [name for name in vars(zl) if not name.startswith("_")]
    assert sorted(public) == ["Environment", "Snapshot", "World", "engine_version"]
    assert zl.__doc__ == ""


@pytest.mark.parametrize("name", ["World", "Environment", "Snapshot"])
def test_classes_are_sealed(zl, name):
    cls = getattr(zl, name)
    assert cls.__name__ == name
    assert cls.__bases__ == (object,)
    with pytest.raises(TypeError) as error:
        type("Derived", (cls,), {})
    assert str(error.value) == f"type '{name}' is not an acceptable base type"


@pytest.mark.parametrize("name", ["Environment", "Snapshot"])
def test_classes_without_constructor(zl, name):
    with pytest.raises(TypeError) as error:
        getattr(zl, name)()
    assert str(error.value) == f"No constructor defined for {name}"


@pytest.mark.parametrize("make", [lambda w: w, lambda w: w.snapshot()], ids=["World", "Snapshot"])
def test_instances_take_no_attributes_or_weak_references(world, make):
    obj = make(world)
    with pytest.raises(AttributeError):
        obj.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(obj)


@pytest.mark.parametrize(
    "owner, method, signature",
    [
        ("World", "environment", "($self, config)"),
        ("World", "session", "($self, id)"),
        ("World", "snapshot", "($self)"),
        ("World", "restore", "($self, snapshot)"),
        ("World", "fork", "($self, snapshot)"),
        ("World", "reset", "($self, seed=0)"),
        ("World", "export_snapshot", "($self)"),
        ("World", "import_snapshot", "($self, json)"),
        ("World", "state_hash", "($self)"),
        ("World", "trajectory", "($self)"),
        ("World", "definition", "($self)"),
        ("World", "add_computer", "($self, computer, node, links)"),
        ("World", "remove_computer", "($self, id)"),
        ("World", "inspect", "($self)"),
        ("Environment", "step", "($self, actions)"),
        ("Environment", "observe", "($self)"),
        ("Environment", "scene", "($self, width=1024, height=768)"),
        ("Environment", "render", "($self, width=1024, height=768)"),
    ],
)
def test_method_signatures(zl, owner, method, signature):
    assert getattr(getattr(zl, owner), method).__text_signature__ == signature


def test_class_signature_and_docs(zl):
    assert zl.World.__text_signature__ == "(definition, seed=0)"
    for cls in (zl.World, zl.Environment, zl.Snapshot):
        assert not cls.__doc__
