"""The module as a Python user meets it: docstrings that help() shows, the
type stub, the names it exports."""

import ast
import pathlib
import pydoc

import vorn


def test_help_shows_what_the_indexes_index():
    text = pydoc.render_doc(vorn.squares, renderer=pydoc.plaintext)
    assert "squares(loop_or_lengths, *, limit=None, threads=None, as_coords=False)" in text
    assert "distinct lattice point" in text and "first position" in text
    assert "KeyboardInterrupt" in text
    for function in (vorn.random_loop, vorn.load, vorn.save, vorn.corners, vorn.Loop):
        assert len(pydoc.render_doc(function, renderer=pydoc.plaintext)) > 300


def test_the_stub_names_every_exported_name():
    package = pathlib.Path(vorn.__file__).parent
    stub = ast.parse((package / "__init__.pyi").read_text())
    named = {node.name for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert set(vorn.__all__) <= named
    assert (package / "py.typed").is_file()
    for name in vorn.__all__:
        assert hasattr(vorn, name)


def test_the_readme_line():
    assert vorn.squares([3, 3, -3, -3]).tolist() == [[0, 3, 6, 9], [1, 4, 7, 10], [2, 5, 8, 11]]
