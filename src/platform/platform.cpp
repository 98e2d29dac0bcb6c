// Anchor of the platform library; each folder adds its own sources.
