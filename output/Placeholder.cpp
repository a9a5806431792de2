// Replaced by the extraction code.
