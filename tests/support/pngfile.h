#pragma once
// Writes test images so a person can look at what a rasteriser drew.
#include <cstdint>
#include <string>

// Pixels are row-major 0x00BBGGRR colours; true when the file was written.
bool write_png_rgb(const std::string& path, int width, int height, const uint32_t* pixels);
