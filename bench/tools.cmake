# The adjustment and transform tools: the resynthesizer at growing sizes.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tools_bench.cpp)
