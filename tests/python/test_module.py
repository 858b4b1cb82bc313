"""The module as a Python user meets it: docstrings that help() shows, the
type stub, the names it exports."""

import ast
import doctest
import pathlib
import pydoc
import textwrap

import vorn
from conftest import SOURCE_DIR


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


def test_the_readme_examples():
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("\n## Python\n"):readme.index("\n## Layout\n")]
    examples = "\n".join(line for line in section.splitlines() if line.startswith("    "))
    test = doctest.DocTestParser().get_doctest(textwrap.dedent(examples), {}, "README", "README.md", 0)
    assert test.examples, "the README's Python section shows no example"
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    assert runner.failures == 0
