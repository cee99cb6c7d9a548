// Replaced by the Sintegra sources.
