// Replaced as the platform layers land.
