"""Ctrl+C during long work: a KeyboardInterrupt that another thread raises in
the main one (as the SIGINT handler does) stops the square search, the walk
and the polyomino's growth, and the module works on afterwards."""

import _thread
import threading
import time

import pytest

import vorn
from loops import disc

# How long the work may go on after the interrupt before the test calls it
# hung; far above what it takes (a fraction of a second), as the machine
# running the tests may be busy and the build slowed by its checks.
HANG = 20.0


def interrupted(work, after=0.3):
    """Runs work() in the main thread, interrupting it from another thread
    `after` seconds in; answers the seconds from the interrupt to the
    KeyboardInterrupt."""
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        _thread.interrupt_main()

    timer = threading.Timer(after, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            work()
    finally:
        timer.cancel()
        timer.join()
    assert sent, "the work ended before the interrupt"
    return time.monotonic() - sent[0]


@pytest.fixture(scope="module")
def big_disc():
    # About 2.5 s of search on one thread in a release build, and far more
    # with the sanitizers.
    return vorn.Loop(disc(10000))


@pytest.mark.parametrize("threads", [1, 4])
def test_ctrl_c_stops_the_square_search(big_disc, threads):
    waited = interrupted(lambda: vorn.squares(big_disc, threads=threads))
    assert waited < HANG
    # Nothing is left running or locked: the next search works.
    assert vorn.squares([2, 2, -2, -2]).shape == (2, 4)


def test_ctrl_c_stops_the_walk():
    # 500 segments on one thread: many seconds of attempts.
    waited = interrupted(lambda: vorn.random_loop(500, method="walk", seed=1, threads=1))
    assert waited < HANG
    assert len(vorn.random_loop(8, seed=1)) >= 8


def test_ctrl_c_stops_the_polyomino():
    waited = interrupted(lambda: vorn.random_loop(4194304, method="polyomino", seed=1), after=0.05)
    assert waited < HANG
    assert vorn.random_loop(4, method="polyomino", seed=1).valid
