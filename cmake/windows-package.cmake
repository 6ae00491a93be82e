# The Windows build is packed by scripts/build-windows into a zip of the two programs,
# README, LICENSE and the manuals as text; nothing here is installed into a system.
