/* CC-FAILS */
