/* CC-DIES */
