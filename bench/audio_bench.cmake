# Peers of the conversion benchmarks, in the same binary.
target_link_libraries(audio_bench PRIVATE swresample avutil soxr samplerate)
