# Shortcuts over the CMake presets: `make play` builds and starts the game, `make test`
# builds and runs every test.
.PHONY: play build test ndebug asan ci clean

play: build
	./build/release/card-game

build:
	cmake --workflow --preset release

test:
	cmake --workflow --preset dev

ndebug:
	cmake --workflow --preset ndebug

asan:
	cmake --workflow --preset asan

ci:
	bash .ci/run

clean:
	rm -rf build
