# Forms of the adjustment and transform tools.
target_sources(qtx_forms PRIVATE
)
