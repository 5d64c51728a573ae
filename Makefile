# The two set-up commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: setup build run test fuzz clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/Polldesk

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen $(CURDIR)/scripts/with-test-postgres.sh \
	  ctest -L database --output-on-failure -j $(JOBS)

fuzz: setup
	./scripts/setup.sh packages-fuzz.txt
	CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DTALLY_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all

clean:
	rm -rf $(BUILD) build-fuzz
