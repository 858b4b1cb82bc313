"""examples/fewest_squares.py writes its plot, and the same arguments give
the same picture."""

import subprocess
import sys

from conftest import SOURCE_DIR

SCRIPT = SOURCE_DIR / "examples" / "fewest_squares.py"


def run(*args, cwd):
    # The interpreter of the tests, with their environment (the module of
    # this build on PYTHONPATH).
    return subprocess.run([sys.executable, str(SCRIPT), *args], cwd=cwd, capture_output=True, text=True,
                          timeout=300)


def test_the_example_writes_its_plot(tmp_path):
    args = ["--from", "4", "--to", "40", "--step", "6", "--loops", "5", "-o", "plot.png"]
    first = run(*args, cwd=tmp_path)
    assert first.returncode == 0, first.stderr
    picture = (tmp_path / "plot.png").read_bytes()
    assert picture.startswith(b"\x89PNG\r\n\x1a\n") and len(picture) > 5000
    lines = first.stderr.splitlines()
    assert [line.split(":")[0] for line in lines] == [f"N={n}" for n in range(4, 41, 6)]
    # N=4: a rectangle's boundary; its squares are at least one.
    assert not lines[0].startswith("N=4: least 0")
    again = run(*args[:-1], "again.png", cwd=tmp_path)
    assert again.returncode == 0, again.stderr
    assert (tmp_path / "again.png").read_bytes() == picture


def test_the_example_refuses_odd_counts(tmp_path):
    result = run("--from", "5", cwd=tmp_path)
    assert result.returncode != 0
    assert "even" in result.stderr
    assert not list(tmp_path.iterdir())
