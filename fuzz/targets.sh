# Sourced by fuzz/run and fuzz/deepen, from the project's folder: the fuzz targets, how each is
# run, and their build.
#
# A target's corpus is fuzz/corpus/<name>/ (<name> is the target's name without "_fuzz"): the
# hand-made seeds, under names that say what they hold, and the inputs fuzz/deepen kept, named
# by their content's SHA-1. FUZZ_SANITIZERS picks the sanitizers (default address,undefined),
# each choice in a build of its own.

all_targets=(meta_config_fuzz meta_config_save_fuzz route_compile_fuzz write_files_fuzz report_html_fuzz
             slip_message_fuzz firmware_package_fuzz)

# Longest input, and the dictionary, of each target.
declare -A max_len=([meta_config_fuzz]=8192 [meta_config_save_fuzz]=8192 [route_compile_fuzz]=4096
                    [write_files_fuzz]=4096 [report_html_fuzz]=4096 [slip_message_fuzz]=2048
                    [firmware_package_fuzz]=8192)
declare -A dict=([meta_config_fuzz]=fuzz/meta_config.dict [meta_config_save_fuzz]=fuzz/meta_config.dict
                 [route_compile_fuzz]=fuzz/meta_config.dict [write_files_fuzz]=fuzz/meta_config.dict
                 [report_html_fuzz]=fuzz/meta_config.dict [firmware_package_fuzz]=fuzz/firmware_package.dict)

sanitizers=${FUZZ_SANITIZERS:-address,undefined}
build=build-fuzz
[ "$sanitizers" = address,undefined ] || build=build-fuzz-${sanitizers//,/-}

# Builds the named targets.
build_targets() {
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVQN4_FUZZ=ON -DVQN4_FUZZ_SANITIZERS="$sanitizers" -DVQN4_BUILD_TESTS=OFF -DVQN4_BUILD_BENCH=OFF
  cmake --build "$build" --parallel "$(nproc)" --target "$@"
}

# The options every run of a target takes: a finding is an input that crashes, breaks a check,
# leaks or runs longer than 10 s, and its input is kept in <build>/findings/.
target_options() {
  local target=$1
  options=(-timeout=10 -max_len="${max_len[$target]}" -artifact_prefix="$build/findings/${target%_fuzz}-"
           -print_final_stats=1)
  [ -z "${dict[$target]:-}" ] || options+=(-dict="${dict[$target]}")
}

# The count and size of a folder's files, as "N files, K KiB".
corpus_size() {
  find "$1" -type f -printf '%s\n' | awk '{ n++; bytes += $1 } END { printf "%d files, %d KiB\n", n, (bytes + 1023) / 1024 }'
}
